#include "base/stable_hasher.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

std::uint64_t one_shot(const std::vector<std::uint64_t>& words) {
  return XXH3_64bits_withSeed(words.data(), words.size() * sizeof(std::uint64_t), base::StableHasher::kSeed);
}

// The batching must not show: any number of words (across several buffer flushes, with a
// digest taken midway) hashes like the seeded one-shot XXH3 of the same 64-bit words.
TEST(StableHasher, StreamingEqualsSeededOneShot) {
  for (std::size_t n : {0u, 1u, 31u, 32u, 33u, 100u, 1000u}) {
    std::vector<std::uint64_t> words;
    base::StableHasher h;
    for (std::size_t i = 0; i < n; ++i) {
      words.push_back(i * 0x9E3779B97F4A7C15ull);
      h.write_u64(words.back());
      if (i == n / 2) (void)h.finish();
    }
    EXPECT_EQ(h.finish(), one_shot(words)) << n;
    EXPECT_EQ(base::StableHasher::of_bytes(std::as_bytes(std::span(words))), one_shot(words)) << n;
  }
}

TEST(StableHasher, WidensIntegersAndFeedsFloatBits) {
  auto of = [](auto feed) {
    base::StableHasher h;
    feed(h);
    return h.finish();
  };
  const auto u64_of = [&](std::uint64_t v) { return of([&](auto& h) { h.write_u64(v); }); };
  EXPECT_EQ(of([](auto& h) { h.write(std::uint8_t{7}); }), u64_of(7));
  EXPECT_EQ(of([](auto& h) { h.write(std::int16_t{-2}); }), u64_of(0xFFFFFFFFFFFFFFFEull));
  EXPECT_EQ(of([](auto& h) { h.write_f32(1.0f); }), u64_of(0x3F800000u));
  EXPECT_NE(of([](auto& h) { h.write_f32(0.0f); }), of([](auto& h) { h.write_f32(-0.0f); }));
  EXPECT_NE(of([](auto& h) { h.write_f64(0.0); }), of([](auto& h) { h.write_f64(-0.0); }));
  // A copied state continues independently.
  base::StableHasher a;
  a.write_u64(1);
  base::StableHasher b = a;
  b.write_u64(2);
  EXPECT_EQ(a.finish(), u64_of(1));
  EXPECT_NE(b.finish(), a.finish());
}

}  // namespace

#undef XXH_INLINE_ALL
