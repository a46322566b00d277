/*
 * Tests VectorIndex through insertion, replacement, removal and ranked search. It also checks that
 * vectors of another model are refused, checks the text of each error kind, and checks the raw
 * cosine and the float ordering key used for sorting.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "vocet_verbo_index/index.hpp"

using namespace vocet_verbo_index;

namespace {
const ModelId kModel{"m", 2, std::nullopt};
EmbeddingVector vec(float x, float y) { return EmbeddingVector::create(kModel, {x, y}).value(); }
}  // namespace

TEST(VectorIndex, InsertReplaceRemoveSearch) {
  VectorIndex<std::string> idx(kModel);
  ASSERT_TRUE(idx.insert("a", vec(1, 0)).has_value());
  ASSERT_TRUE(idx.insert("b", vec(0, 1)).has_value());
  ASSERT_TRUE(idx.insert("c", vec(1, 1)).has_value());
  ASSERT_TRUE(idx.insert("b", vec(-1, 0)).has_value());  // replaces
  EXPECT_EQ(idx.size(), 3u);

  using R = std::vector<std::pair<std::string, float>>;
  // With query (1,0), a scores 1, c scores 1/√2 ≈ 0.7071, and the replaced b, now (−1,0), scores
  // −1. Results come in descending order of score. The third argument acts as an inclusive
  // minimum, so −1 admits every entry.
  EXPECT_EQ(idx.search(vec(1, 0), 10, -1).value(), (R{{"a", 1.0f}, {"c", 0.70710677f}, {"b", -1.0f}}));
  EXPECT_EQ(idx.search(vec(1, 0), 1, -1).value(), (R{{"a", 1.0f}}));
  EXPECT_EQ(idx.search(vec(1, 0), 10, 0.5f).value(), (R{{"a", 1.0f}, {"c", 0.70710677f}}));
  // A limit of 0 gives an empty result, not an error.
  EXPECT_EQ(idx.search(vec(1, 0), 0, -1).value(), R{});
  // A NaN minimum admits no result at all.
  EXPECT_EQ(idx.search(vec(1, 0), 10, std::numeric_limits<float>::quiet_NaN()).value(), R{});
  // A zero query scores 0 everywhere.
  EXPECT_EQ(idx.search(vec(0, 0), 10, -1).value().size(), 3u);
  // Every score is 0 for a zero query, so a minimum of 0.5 excludes all three entries.
  EXPECT_EQ(idx.search(vec(0, 0), 10, 0.5f).value(), R{});

  EXPECT_TRUE(idx.remove("b"));
  EXPECT_FALSE(idx.remove("b"));
  EXPECT_EQ(idx.get("b"), nullptr);
}

TEST(VectorIndex, OtherModelsAreRefused) {
  VectorIndex<int> idx(kModel);
  // The same name and dimension with a different third member is already a different model, and
  // the error text shows both identities.
  const ModelId other{"m", 2, std::array<std::uint8_t, 32>{0xAB, 0xCD}};
  const auto v = EmbeddingVector::create(other, {1, 0}).value();
  const auto r = idx.insert(1, v);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "modelo del índice (m(2d)) ≠ modelo del vector (m(2d·b3:abcd))");
  EXPECT_TRUE(idx.empty());
  // A search with a query of a foreign model fails outright instead of returning no matches.
  EXPECT_FALSE(idx.search(v, 1, -1).has_value());

  EXPECT_EQ(IndexError(IndexError::Codec{"fin inesperado"}).display(), "códec qbin: fin inesperado");
  EXPECT_EQ(IndexError(EmbedError(EmbedError::DimensionInvalida{3, 4})).display(),
            "embeddings: dimensión inválida: esperaba 3, vino 4");
  EXPECT_EQ(IndexError(IndexError::Io{"x"}).display(), "io: x");
}

TEST(VectorIndex, RawCosineAndTotalOrder) {
  const std::vector<float> q = {1, 2};
  // Common length for the dot product, but the stored vector's whole norm: 10 / (√5 · √101).
  EXPECT_NEAR(cosine_raw(q, norm(q), std::vector<float>{2, 4, 9}), 0.4449942f, 1e-6f);
  EXPECT_EQ(cosine_raw(q, norm(q), {}), 0.0f);
  EXPECT_EQ(cosine_raw(q, 0.0f, q), 0.0f);
  // The key places −0 below +0 and NaN above +∞, which gives a total order over floats that plain
  // < lacks.
  EXPECT_LT(detail::total_order_key(-0.0f), detail::total_order_key(0.0f));
  EXPECT_LT(detail::total_order_key(-1.0f), detail::total_order_key(-0.5f));
  EXPECT_LT(detail::total_order_key(std::numeric_limits<float>::infinity()),
            detail::total_order_key(std::numeric_limits<float>::quiet_NaN()));
}
