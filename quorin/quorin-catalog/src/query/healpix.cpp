/*
 * Turns declination into z = sin dec and leaves the nested pixel number to the shared row
 * arithmetic.
 */
#include "quorin_catalog/healpix.hpp"

#include "healpix_pixel.hpp"

namespace quorin_catalog::query::healpix {

std::uint64_t ang2pix_nest(std::uint32_t order, double ra_deg, double dec_deg) {
  return detail::pixel_z(order, ra_deg, std::sin(dec_deg * (detail::kPi / 180.0)));
}

}  // namespace quorin_catalog::query::healpix
