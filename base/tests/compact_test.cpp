/*
 * Checks the compact binary format. Unsigned varints carry 7 bits per byte, low group first, with
 * the high bit meaning more follow. Floats are little-endian binary32, and texts are UTF-8 with a
 * varint byte-length prefix. Each read returns an empty result on malformed or short input.
 */
#include "base/compact.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace base::compact {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Compact, VarintsRoundTripAtEveryLengthBoundary) {
  const struct {
    std::uint64_t v;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {std::numeric_limits<std::uint64_t>::max(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
  };
  for (const auto& c : cases) {
    Writer w;
    w.varint(c.v);
    EXPECT_EQ(w.data(), c.bytes) << c.v;
    Reader r(c.bytes);
    EXPECT_EQ(r.varint_u64(), c.v);
    EXPECT_EQ(r.remaining(), 0u);
  }
}

TEST(Compact, VarintsLongerThanTheirTypeOrCutShortFail) {
  // The tenth byte of a u64 varint can carry only bit 63, so 0x02 there overflows. Eleven bytes
  // are refused even though their value is zero, and a continue bit with nothing after it fails.
  const Bytes tenth_two = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02};
  const Bytes eleven = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
  const Bytes cut = {0x80, 0x80};
  for (const Bytes& b : {tenth_two, eleven, cut}) EXPECT_FALSE(Reader(b).varint_u64());

  const Bytes u32_max = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  // 0x10 in the fifth byte sets bit 32, past u32. A six-byte form is refused even though its value
  // is 0.
  const Bytes u32_over = {0xFF, 0xFF, 0xFF, 0xFF, 0x10};
  EXPECT_EQ(Reader(u32_max).varint_u32(), 0xFFFFFFFFu);
  EXPECT_FALSE(Reader(u32_over).varint_u32());
  EXPECT_FALSE(Reader(Bytes{0x80, 0x80, 0x80, 0x80, 0x80, 0x00}).varint_u32());
}

TEST(Compact, FloatsAreLittleEndianBinary32) {
  Writer w;
  w.f32(1.0f);
  w.f32(-2.5f);
  // 1.0f is 0x3F800000 and -2.5f is 0xC0200000, each stored low byte first.
  EXPECT_EQ(w.data(), (Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0}));
  Reader r(w.data());
  EXPECT_EQ(r.f32(), 1.0f);
  EXPECT_EQ(r.f32(), -2.5f);
  // A third read finds no bytes left and returns nothing.
  EXPECT_FALSE(r.f32());
  // 0x7FC00000, which is a quiet NaN.
  const Bytes nan = {0x00, 0x00, 0xC0, 0x7F};
  EXPECT_TRUE(std::isnan(*Reader(nan).f32()));
}

TEST(Compact, TextsAreCheckedAgainstTheInputAndUtf8) {
  Writer w;
  w.text("año");
  // The prefix 4 counts bytes, not characters: ñ takes two.
  EXPECT_EQ(w.data(), (Bytes{4, 'a', 0xC3, 0xB1, 'o'}));
  EXPECT_EQ(Reader(w.data()).text(), "año");

  // A length far beyond the input fails before anything is read; so do a cut and bad UTF-8.
  const Bytes huge = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 'a'};
  const Bytes cut = {3, 'a', 'b'};
  const Bytes bad = {2, 0xC3, 'a'};
  for (const Bytes& b : {huge, cut, bad}) EXPECT_FALSE(Reader(b).text());
}

}  // namespace
}  // namespace base::compact
