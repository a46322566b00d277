/*
 * Exercises ModelId display and equality, vector creation with its dimension check, cosine on
 * parallel, opposed and all-zero vectors, the incompatible-model error, and a JSON round trip of a
 * vector whose model carries a digest.
 */
#include <gtest/gtest.h>

#include "vocet_verbo_core/embedding.hpp"

using namespace vocet_verbo_core;

TEST(ModelId, DisplayAndEquality) {
  ModelId m{"nomic", 768, std::nullopt};
  EXPECT_EQ(m.display(), "nomic(768d)");
  ModelId h = m;
  // The remaining 29 digest bytes are zero; only the first two appear in the display.
  h.huella = std::array<std::uint8_t, 32>{0xAB, 0xCD, 0x01};
  EXPECT_EQ(h.display(), "nomic(768d·b3:abcd)");
  EXPECT_NE(m, h);  // differing only in the digest's presence
  ModelId h2 = h;
  (*h2.huella)[31] = 1;
  EXPECT_NE(h, h2);
}

TEST(EmbeddingVector, CreationAndCosine) {
  const ModelId m{"m", 3, std::nullopt};
  const auto bad = EmbeddingVector::create(m, {1, 2, 3, 4});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().display(), "dimensión inválida: esperaba 3, vino 4");

  const auto a = EmbeddingVector::create(m, {1, 0, 0}).value();
  const auto b = EmbeddingVector::create(m, {2, 0, 0}).value();
  const auto c = EmbeddingVector::create(m, {-1, 1, 0}).value();
  const auto zero = EmbeddingVector::create(m, {0, 0, 0}).value();
  EXPECT_FLOAT_EQ(EmbeddingVector::cosine(a, b).value(), 1.0f);
  // The dot product of (1,0,0) and (−1,1,0) is −1 and the norms are 1 and √2, so the cosine is
  // −1/√2 ≈ −0.7071.
  EXPECT_NEAR(EmbeddingVector::cosine(a, c).value(), -0.70710677f, 1e-6f);
  EXPECT_EQ(EmbeddingVector::cosine(a, zero).value(), 0.0f);
  EXPECT_EQ(EmbeddingVector::cosine(zero, a).value(), 0.0f);
  EXPECT_FLOAT_EQ(a.norm(), 1.0f);
  EXPECT_FLOAT_EQ(norm(std::vector<float>{3, 4}), 5.0f);
  EXPECT_EQ(norm({}), 0.0f);

  ModelId other = m;
  // Merely giving the same name and dims a digest makes cosine refuse the pair.
  other.huella = std::array<std::uint8_t, 32>{};
  const auto d = EmbeddingVector::create(other, {1, 0, 0}).value();
  EXPECT_EQ(EmbeddingVector::cosine(a, d).error().display(), "modelos incompatibles: m(3d) vs m(3d·b3:0000)");
  EXPECT_EQ(EmbedError(EmbedError::Backend{"sin red"}).display(), "backend de embeddings: sin red");
}

TEST(EmbeddingVector, Json) {
  ModelId m{"m", 2, std::array<std::uint8_t, 32>{7}};
  const auto v = EmbeddingVector::create(m, {0.1f, -2.5f}).value();
  base::json::Writer w;
  v.write_json(w);
  EXPECT_EQ(base::json::read_text(w.text(), EmbeddingVector::read_json).value(), v);
  EXPECT_EQ(
      base::json::read_text(R"({"modelo": {"nombre": "m", "dims": 3}, "valores": [1]})", EmbeddingVector::read_json)
          .error()
          .message(),
      "dimensión inválida: esperaba 3, vino 1");
  // A bare number is not an object, so StructReader rejects it before any field is read.
  EXPECT_EQ(base::json::read_text("1", ModelId::read_json).error().message(),
            "invalid type: integer `1`, expected struct ModelId");
}
