/*
 * Builds validated Distance values, stored in parsecs, from several units and parallax forms, and
 * reports the distance modulus and a unit-scaled text form. Every factory funnels through
 * from_parsecs, so one positive-and-finite check guards all inputs, including unit products that
 * overflow to infinity.
 */
#include "quorin_coords/distance.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "quorin_core/angle.hpp"

namespace quorin_coords {
namespace {

// NaN fails both comparisons, so it is rejected along with zero, negatives and infinities.
bool positive_finite(double v) { return v > 0.0 && v < INFINITY; }

CoordResult<Distance> from_parallax(double arcsec) {
  if (!positive_finite(arcsec))
    return std::unexpected(CoordError::invalid_distance("Parallax must be positive and finite, got " +
                                                        base::display_f64(arcsec) + " arcsec"));
  // Parallax in arcsec inverts directly: 0.1″ gives 10 pc, and 100 mas reaches here as 0.1″.
  return Distance::from_parsecs(1.0 / arcsec);
}

}  // namespace

CoordResult<Distance> Distance::from_parsecs(double parsecs) {
  if (!positive_finite(parsecs))
    return std::unexpected(
        CoordError::invalid_distance("Distance must be positive and finite, got " + base::display_f64(parsecs)));
  return Distance(parsecs);
}

CoordResult<Distance> Distance::from_kilometers(double km) { return from_parsecs(km * PARSECS_PER_KM); }
CoordResult<Distance> Distance::from_light_years(double ly) { return from_parsecs(ly * PARSECS_PER_LIGHT_YEAR); }
CoordResult<Distance> Distance::from_au(double au) { return from_parsecs(au * PARSECS_PER_AU); }
CoordResult<Distance> Distance::from_parallax_arcsec(double arcsec) { return from_parallax(arcsec); }
CoordResult<Distance> Distance::from_parallax_milliarcsec(double mas) { return from_parallax(mas / 1000.0); }
CoordResult<Distance> Distance::from_parallax_angle(double radians) {
  return from_parallax(radians * quorin_core::RAD_TO_DEG * 3600.0);
}
CoordResult<Distance> Distance::from_distance_modulus(double modulus) {
  // Inverse of distance_modulus: a modulus of 0 gives 10^1 = 10 pc.
  return from_parsecs(std::pow(10.0, (modulus + 5.0) / 5.0));
}

double Distance::distance_modulus() const { return 5.0 * std::log10(parsecs_) - 5.0; }

std::string Distance::display() const {
  const double pc = parsecs_;
  // Units step up by thousands; 2500 pc prints as 2.500 kpc.
  if (pc < 0.001) return base::fixed_f64(pc * AU_PER_PARSEC, 3) + " AU";
  if (pc < 1000.0) return base::fixed_f64(pc, 3) + " pc";
  if (pc < 1000000.0) return base::fixed_f64(pc / 1000.0, 3) + " kpc";
  return base::fixed_f64(pc / 1000000.0, 3) + " Mpc";
}

}  // namespace quorin_coords
