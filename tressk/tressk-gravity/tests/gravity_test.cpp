/*
 * Checks the decay, freshness and mass formulas at their edge cases, the trigram embedding's
 * short-text, case and hashing rules, the field's insertion, ranking and grouping, the placement
 * of a new note, the force layout, and a JSON round trip that must write the same text twice.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tressk_gravity/gravity.hpp"

using namespace tressk_gravity;

TEST(Gravity, DecayFreshnessAndMass) {
  // Half-life 604800, in the same unit as the ages below.
  const Gravity g{604800.0f, 0.4f, 0.1f};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(g.decay(3.0f, 0.0f), 3.0f);
  // An age of one half-life halves the weight.
  EXPECT_NEAR(g.decay(1.0f, 604800.0f), 0.5f, 1e-6f);
  // A negative weight clamps to 0, as do the NaN age and NaN weight below.
  EXPECT_EQ(g.decay(-1.0f, 10.0f), 0.0f);
  EXPECT_EQ(g.decay(1.0f, nan), 0.0f);
  EXPECT_EQ(g.decay(nan, 10.0f), 0.0f);
  // A half-life of 0 turns decay off.
  EXPECT_EQ((Gravity{0.0f}).decay(2.0f, 100.0f), 2.0f);

  EXPECT_EQ(frescura(10, 5, 3.0f), 1.0f);
  EXPECT_EQ(frescura(0, 100, 0.0f), 1.0f);
  EXPECT_NEAR(frescura(0, 86400, 86400.0f), 0.5f, 1e-6f);
  EXPECT_EQ(masa_cuerda(0), 0.0f);
  EXPECT_FLOAT_EQ(masa_cuerda(1), std::log(2.0f));
}

TEST(Gravity, LocalEmbedding) {
  EXPECT_TRUE(local_embed("texto", 0).empty());
  EXPECT_EQ(local_embed("ab", 1), std::vector<float>{1.0f});  // both bytes in the single element
  EXPECT_EQ(local_embed("", 4), std::vector<float>(4, 0.0f));
  const auto a = local_embed("a", 2);
  // A single byte goes to element 0 and normalises to 1.
  EXPECT_EQ(a, (std::vector<float>{1.0f, 0.0f}));
  // Case does not matter, the result has unit length, and similar texts are similar.
  const auto x = local_embed("Saturno en Virgo", 64), y = local_embed("SATURNO EN VIRGO", 64);
  EXPECT_EQ(x, y);
  float n = 0;
  for (float v : x) n += v * v;
  EXPECT_NEAR(n, 1.0f, 1e-5f);
  EXPECT_EQ(local_embed("ÁRBOL", 16), local_embed("árbol", 16));
  // One trigram "abc": FNV-1a 64 of 61 62 63 is 0xe71fa2190541574b (odd), so −1 in element h mod 7.
  std::vector<float> want(7, 0.0f);
  want[0xe71fa2190541574bull % 7] = -1.0f;
  EXPECT_EQ(local_embed("abc", 7), want);
}

TEST(SemanticField, InsertRemoveAndModel) {
  SemanticField f;
  EXPECT_FALSE(f.insert(1, {}));
  EXPECT_TRUE(f.insert(1, {1, 0}));
  EXPECT_FALSE(f.insert(2, {1, 0, 0}));                  // another length
  EXPECT_FALSE(f.insert_etiquetado(2, {1, 0}, "otro"));  // another label
  // The refused insertions left only note 1.
  EXPECT_EQ(f.notas(), std::vector<std::uint64_t>{1});
  EXPECT_TRUE(f.insert(2, {0, 1}));
  EXPECT_TRUE(f.insert(1, {0, 1}));  // replaces, no repeat
  EXPECT_EQ(f.notas(), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(f.indice()->modelo().nombre, "tressk-field");
  // Re-inserting note 1 as (0, 1) made it identical to note 2.
  EXPECT_FLOAT_EQ(*f.affinity(1, 2), 1.0f);
  // An id with no vector has no affinity.
  EXPECT_EQ(f.affinity(1, 9), std::nullopt);
  EXPECT_TRUE(f.remove(1));
  EXPECT_FALSE(f.remove(1));
  // An empty field has nothing to remove.
  EXPECT_FALSE(SemanticField{}.remove(1));
  EXPECT_EQ(f.notas(), std::vector<std::uint64_t>{2});
}

TEST(SemanticField, NearestAndClusters) {
  SemanticField f;
  f.insert(30, {0, 0, 1});
  f.insert(20, {1, 0, 0});
  f.insert(10, {1, 0, 0});
  // Against note 20 = (1,0,0): note 10 scores 1, note 40 about 0.707, and note 30 is orthogonal at
  // 0.
  f.insert(40, {1, 1, 0});
  using N = std::vector<std::pair<std::uint64_t, float>>;
  const auto near = f.nearest(20, 10);
  ASSERT_EQ(near.size(), 3u);
  EXPECT_EQ(near[0], (std::pair<std::uint64_t, float>{10, 1.0f}));
  EXPECT_EQ(near[1].first, 40u);
  EXPECT_EQ(near[2], (std::pair<std::uint64_t, float>{30, 0.0f}));
  // k = 0 and an unknown id both give no neighbours.
  EXPECT_EQ(f.nearest(20, 0), N{});
  EXPECT_EQ(f.nearest(99, 3), N{});
  using C = std::vector<std::vector<std::uint64_t>>;
  // 0.9 joins only the identical pair; 0.7 also takes 40; −1 joins everything, 30 included.
  EXPECT_EQ(f.clusters(0.9f), (C{{10, 20}, {30}, {40}}));
  EXPECT_EQ(f.clusters(0.7f), (C{{10, 20, 40}, {30}}));
  EXPECT_EQ(f.clusters(-1.0f), (C{{10, 20, 30, 40}}));
}

TEST(SemanticField, AnchorAndLayout) {
  SemanticField f;
  // Nothing placed: the origin.
  EXPECT_EQ(f.anchor_new(5, {}), (std::pair{0.0f, 0.0f}));
  // No affinities: the spiral position; a note already there pushes the new one 30 units out.
  const float theta = 5.0f * 2.3999631f, r = std::sqrt(5.0f) * 14.0f + 180.0f;
  const NotePlacement there{1, r * std::cos(theta), r * std::sin(theta)};
  const auto [x, y] = f.anchor_new(5, {there});
  EXPECT_NEAR(x, (r + 30.0f) * std::cos(theta), 1e-3f);
  EXPECT_NEAR(y, (r + 30.0f) * std::sin(theta), 1e-3f);

  // With affinities: the weighted mean of the affine notes, then out of collisions.
  f.insert(1, {1, 0});
  f.insert(2, {1, 0});
  f.insert(5, {1, 0});
  // Notes 1 and 2 weigh equally, so the mean lies halfway, 50 from each and clear of collisions.
  const auto [mx, my] = f.anchor_new(5, {{1, 0, 0}, {2, 100, 0}});
  EXPECT_NEAR(mx, 50.0f, 1e-4f);
  EXPECT_NEAR(my, 0.0f, 1e-4f);

  // An empty field lays out nothing, and a single note sits at the origin.
  EXPECT_TRUE(SemanticField{}.gravity_layout({10, 0.01f, 100, 50, 0.1f}).empty());
  SemanticField one;
  one.insert(7, {1});
  EXPECT_EQ(one.gravity_layout({10, 0.01f, 100, 50, 0.1f}), (std::vector<NotePlacement>{{7, 0, 0}}));
  // Zero iterations: the starting circle.
  const auto start = f.gravity_layout({0, 0.01f, 100, 50, 0.1f});
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[0].id, 1u);
  // First note at angle 0 on radius 50; the second a third of a turn on.
  EXPECT_FLOAT_EQ(start[0].x, 50.0f);
  EXPECT_NEAR(start[1].x, 50.0f * std::cos(6.2831855f / 3), 1e-4f);
  // Similar notes attract, dissimilar ones only repel.
  SemanticField g;
  g.insert(1, {1, 0});
  g.insert(2, {1, 0});
  g.insert(3, {0, 1});
  // 50 steps with attraction 0.05 and repulsion 10 from a radius-100 circle; only the order of the
  // distances is checked.
  const auto after = g.gravity_layout({50, 0.05f, 10, 100, 0.5f});
  const auto dist = [&](int i, int j) { return std::hypot(after[i].x - after[j].x, after[i].y - after[j].y); };
  EXPECT_LT(dist(0, 1), dist(0, 2));
}

TEST(SemanticField, JsonRoundTrip) {
  SemanticField f;
  f.insert(3, {0.5f, 0.25f});
  f.insert(1, {1, 0});
  base::json::Writer w;
  f.write_json(w);
  // Reads back the text just written.
  const auto back = base::json::read_text(w.text(), SemanticField::read_json);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(back->notas(), f.notas());
  EXPECT_EQ(*back->indice()->get(3), (std::vector<float>{0.5f, 0.25f}));
  base::json::Writer w2;
  back->write_json(w2);
  // Writing the read-back field again must give identical text, notas_ order and vector ids
  // included.
  EXPECT_EQ(w2.text(), w.text());
  // A bare integer where a struct is expected fails with the struct's name in the message.
  EXPECT_EQ(base::json::read_text("1", GravityConfig::read_json).error().message(),
            "invalid type: integer `1`, expected struct GravityConfig");
}
