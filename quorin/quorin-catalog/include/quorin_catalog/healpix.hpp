#pragma once
#include <cstdint>

namespace quorin_catalog::query::healpix {

// Pixel of (right ascension, declination) in degrees in the HEALPix NESTED scheme with
// nside = 2^order; callers pass 0 ≤ ra < 360 (a negative ra gets one turn added). Orders above
// 29 are outside what the index supports; they are treated as 29 so the shifts stay defined.
std::uint64_t ang2pix_nest(std::uint32_t order, double ra_deg, double dec_deg);

}  // namespace quorin_catalog::query::healpix
