#include "quorin_catalog/escritura.hpp"

#include <cmath>
#include <cstring>

namespace quorin_catalog::query::escritura {

std::array<std::byte, catalog::RECORD_BYTES> bytes_de(const StarRecord& star) {
  std::array<std::byte, catalog::RECORD_BYTES> out{};
  std::memcpy(out.data(), &star, 54);  // the padding stays zero whatever the record holds
  return out;
}

std::vector<StarRecord> cielo_sintetico(std::uint32_t count, std::uint64_t seed) {
  // xorshift64*; the state must not be zero, so the lowest bit is forced on.
  std::uint64_t state = seed | 1;
  auto draw = [&state]() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double>((state * 0x2545f4914f6cdd1dULL) >> 11) * 0x1.0p-53;
  };
  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  std::vector<StarRecord> sky;
  sky.reserve(count);
  for (std::uint32_t i = 1; i <= count && i != 0; ++i) {
    StarRecord s;
    s.id = i;
    s.dec_deg = std::asin(2.0 * draw() - 1.0) * kToDeg;
    s.ra_deg = 360.0 * draw();
    const double u3 = draw();
    s.mag = 2.0f + 16.0f * static_cast<float>(u3 * u3 * u3);
    sky.push_back(s);
  }
  return sky;
}

}  // namespace quorin_catalog::query::escritura
