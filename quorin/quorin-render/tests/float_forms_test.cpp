/*
 * Checks that short_f32 prints exactly what std::to_chars prints in shortest fixed notation. It
 * tests listed edge values, every float within 2048 steps of each power of two from 2^−12 to 2^24,
 * a million random bit patterns and a million pixel-range values. A second test parses every
 * number in the path data that compose_wheel produces and checks that the number is already in
 * that shortest form.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "fixture.hpp"
#include "float_forms.hpp"
#include "quorin_render/wheel.hpp"

using quorin_render::detail::short_f32;

namespace {

// With no precision given, to_chars in fixed format writes the shortest digits that read back to
// v, with no exponent. The longest such text, for the smallest subnormal, is 48 characters plus a
// sign, so 64 bytes are enough.
std::string reference(float v) {
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr);
}

float from_bits(std::uint32_t b) { return std::bit_cast<float>(b); }

}  // namespace

// The fast path must give the very characters of the library's shortest form.
TEST(ShortF32, MatchesLibraryOnEdgesAndNumbersOfEveryShape) {
  const float cases[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         0.1f,
                         0.35f,
                         1e-7f,
                         9.999999e-4f,
                         0.0009765625f,
                         0.00097656f,
                         8388607.5f,
                         8388608.0f,
                         16777216.0f,
                         123456792.0f,
                         3.4028235e38f,
                         1.4e-45f,
                         1.17549435e-38f,
                         299.99997f,
                         300.0f,
                         2.0f,
                         1024.0f,
                         0.5f,
                         255.5f,
                         47.25f,
                         -312.45679f,
                         1.0e6f,
                         999999.94f,
                         9.9999995f};
  // On failure, the bit pattern is printed so the exact float can be rebuilt.
  for (float v : cases) EXPECT_EQ(short_f32(v), reference(v)) << std::bit_cast<std::uint32_t>(v);
  // Non-finite values are checked against fixed strings rather than against to_chars.
  EXPECT_EQ(short_f32(std::numeric_limits<float>::quiet_NaN()), "NaN");
  EXPECT_EQ(short_f32(-std::numeric_limits<float>::infinity()), "-inf");

  // Every float around powers of two (the uneven rounding interval) and random bit patterns.
  for (int e = -12; e <= 24; ++e) {
    // This is the bit pattern of 2^e: the biased exponent e + 127 sits above the 23 mantissa bits,
    // and the mantissa is zero. For example, e = 0 gives 0x3F800000, which is 1.0f. The inner
    // loops take 2048 patterns above it, 2048 below it, and the negated copies of those above.
    const std::uint32_t base = static_cast<std::uint32_t>(e + 127) << 23;
    for (std::uint32_t k = 0; k < 2048; ++k)
      for (std::uint32_t b : {base + k, base - k - 1, base + k + (1u << 31)})
        ASSERT_EQ(short_f32(from_bits(b)), reference(from_bits(b))) << b;
  }
  // A fixed seed makes every failure repeat on the next run.
  std::mt19937 rng(20261215);
  for (int i = 0; i < 1'000'000; ++i) {
    const float v = from_bits(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(short_f32(v), reference(v)) << std::bit_cast<std::uint32_t>(v);
  }
  // Pixel-sized values, as the drawing produces them.
  std::uniform_real_distribution<float> pixels(-1000.0f, 5000.0f);
  // This is the same check over the range of pixel values that drawing produces.
  for (int i = 0; i < 1'000'000; ++i) {
    const float v = pixels(rng);
    ASSERT_EQ(short_f32(v), reference(v)) << std::bit_cast<std::uint32_t>(v);
  }
}

// Every number of every path the wheel draws reads back as a float whose library form it is.
TEST(ShortF32, WheelPathNumbersAreTheLibraryForms) {
  const auto model = fixture::full_chart();
  std::size_t numbers = 0;
  // 48 rotations from 0 to 352.5. The size grows with the rotation, so each pass produces
  // different coordinates.
  for (float rotation = 0.0f; rotation < 360.0f; rotation += 7.5f) {
    quorin_render::draw::CompositionOpts o;
    o.rotation = rotation;
    o.size = 600.0f + rotation;
    for (const auto& cmd : quorin_render::draw::compose_wheel(model, o)) {
      const auto* path = cmd.get_if<quorin_render::draw::DrawCommand::Path>();
      if (!path) continue;
      std::string_view d = path->d;
      while (!d.empty()) {
        // Splits on spaces and commas. Command letters such as M, C or A come out as tokens too
        // and are dropped by the first-character test below.
        const std::size_t end = d.find_first_of(" ,");
        const std::string_view token = d.substr(0, end);
        d = end == std::string_view::npos ? std::string_view{} : d.substr(end + 1);
        if (token.empty() || !(token[0] == '-' || (token[0] >= '0' && token[0] <= '9'))) continue;
        float v = 0.0f;
        ASSERT_EQ(std::from_chars(token.data(), token.data() + token.size(), v).ec, std::errc{}) << token;
        // The token must be the shortest fixed form of the value it parses to, so no longer or
        // padded spelling passes.
        EXPECT_EQ(reference(v), token);
        ++numbers;
      }
    }
  }
  // This guards against a pass that checked almost no numbers.
  EXPECT_GT(numbers, 10'000u);
}
