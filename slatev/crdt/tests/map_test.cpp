#include "crdt/map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace crdt::map {
namespace {

using Mapa = LwwMap<std::uint64_t, std::uint64_t>;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes(const Mapa& m) {
  base::compact::Writer w;
  encode(w, m);
  return w.take();
}
std::optional<Mapa> leer(const Bytes& b) {
  base::compact::Reader r(b);
  return decode_map<std::uint64_t, std::uint64_t>(r);
}

TEST(LwwMap, OnlyNewerWritesLand) {
  Mapa m;
  m.set(1, 10, {5, 1});
  m.set(1, 11, {5, 1});  // equal: the stored value stays
  EXPECT_EQ(*m.get(1), 10u);
  m.set(1, 12, {5, 0});  // same counter, lower replica: older
  EXPECT_EQ(*m.get(1), 10u);

  m.remove(1, {6, 0});
  m.set(1, 13, {5, 9});  // older than the tombstone
  EXPECT_EQ(m.get(1), nullptr);
  m.set(1, 14, {7, 0});  // newer: revived
  EXPECT_EQ(*m.get(1), 14u);

  m.remove(2, {3, 0});  // never written: a tombstone
  m.set(2, 20, {2, 0});
  EXPECT_EQ(m.get(2), nullptr);
  ASSERT_NE(m.slot(2), nullptr);
  EXPECT_EQ(m.slot(2)->ts, (Timestamp{3, 0}));
}

TEST(LwwMap, TombstonesCountForTimestampsAndDeltasButNotLength) {
  Mapa m;
  EXPECT_EQ(m.max_timestamp(), 0u);
  m.remove(4, {7, 2});
  EXPECT_EQ(m.len(), 0u);
  EXPECT_EQ(m.max_timestamp(), 7u);
  EXPECT_EQ(bytes(m), (Bytes{1, 4, 0, 7, 2}));

  m.set(5, 50, {8, 0});
  m.set(6, 60, {9, 1});
  const Mapa d = m.desde_timestamp(8);
  EXPECT_EQ(d.entradas.size(), 1u);
  EXPECT_NE(d.get(6), nullptr);
  EXPECT_EQ(m.desde_timestamp(6).entradas.size(), 3u);  // the tombstone too
}

TEST(LwwMap, JoinKeepsTheReceiverOnEqualTimestampsAndConverges) {
  Mapa a, b;
  a.set(1, 10, {3, 1});
  b.set(1, 11, {3, 1});
  EXPECT_EQ(*a.join(b).get(1), 10u);
  EXPECT_EQ(*b.join(a).get(1), 11u);
  EXPECT_EQ(a.join(a), a);

  // Three replicas write at random (distinct replica numbers) and merge in different orders.
  std::mt19937_64 rng(7);
  std::vector<Mapa> r(3);
  for (int i = 0; i < 300; ++i) {
    const std::uint64_t who = rng() % 3, key = rng() % 20, c = rng() % 50;
    if (rng() % 4 == 0)
      r[who].remove(key, {c, who});
    else
      r[who].set(key, rng() % 1000, {c, who});
  }
  const Mapa uno = r[0].join(r[1]).join(r[2]);
  const Mapa otro = r[2].join(r[0].join(r[1]));
  const Mapa tercero = r[1].join(r[2]).join(r[0]).join(r[1]);
  EXPECT_EQ(uno, otro);
  EXPECT_EQ(uno, tercero);
  // A delta since a counter brings a stale replica up to date.
  EXPECT_EQ(r[0].join(uno.desde_timestamp(0)), uno);
}

TEST(LwwMap, DecodingChecksEveryByte) {
  EXPECT_EQ(bytes(Mapa{}), Bytes{0});
  EXPECT_FALSE(leer({}));

  // The same key twice: the later entry wins. Trailing bytes stay unread.
  const Bytes twice = {2, 9, 1, 1, 1, 0, 9, 1, 2, 1, 0, 0xEE};
  base::compact::Reader r(twice);
  auto m = decode_map<std::uint64_t, std::uint64_t>(r);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m->get(9), 2u);
  EXPECT_EQ(r.remaining(), 1u);

  Mapa full;
  full.set(300, 70000, {1u << 20, 3});
  full.remove(2, {4, 5});
  const Bytes good = bytes(full);
  EXPECT_EQ(leer(good), full);
  for (std::size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(leer(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;

  const Bytes bad_flag = {1, 1, 2, 5, 1, 1};
  const Bytes huge_count = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 1, 0, 1, 1};
  const Bytes long_varint = {1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 1, 1};
  for (const Bytes& b : {bad_flag, huge_count, long_varint}) EXPECT_FALSE(leer(b));
}

}  // namespace
}  // namespace crdt::map
