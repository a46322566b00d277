/*
 * Wraps the core nutation models as results tagged 0 for IAU 2000A, 1 for 2000B and 2 for 2006A,
 * turning any core failure into a calculation error that carries that model's message. Only 2006A
 * checks the epoch first, refusing TT more than 20 Julian centuries from J2000.0 with
 * InvalidEpoch. The TT methods simply forward to these functions.
 */
#include "quorin_time/nutation.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/nutation.hpp"

namespace quorin_time {

namespace {

using quorin_core::DAYS_PER_JULIAN_CENTURY;
constexpr double NUTATION_LIMIT_CENTURIES = 20.0;

// J2000 is taken from jd1 before jd2 is added, so the large values cancel first. Example: jd1 =
// J2000 + 36525 and jd2 = 0 give 1.0.
double centuries(const TT& tt) { return ((tt.jd1() - J2000) + tt.jd2()) / DAYS_PER_JULIAN_CENTURY; }

// Beyond ±20 centuries the IAU 2006A series is not meant to be used; a NaN is let through.
TimeResult<double> guard(double t) {
  if (std::fabs(t) > NUTATION_LIMIT_CENTURIES)
    return std::unexpected(TimeError::invalid_epoch(
        "Epoch too far from J2000.0 for nutation model: " + base::fixed_f64(t, 1) + " centuries"));
  return t;
}

// Core results are kept as a pair of angles; any core failure loses its own text and gets
// `failure`.
template <class Model>
TimeResult<NutationResult> tagged(const TT& tt, std::uint8_t model, const char* failure) {
  auto r = Model::compute(tt.jd1(), tt.jd2());
  if (!r) return std::unexpected(TimeError::calculation(failure));
  return NutationResult{r->first, r->second, model};
}

}  // namespace

namespace nutation {

TimeResult<double> tt_to_centuries(const TT& tt) { return guard(centuries(tt)); }

namespace iau2000a {
TimeResult<NutationResult> calculate(const TT& tt) {
  return tagged<quorin_core::NutationIAU2000A>(tt, 0, "IAU 2000A nutation calculation failed");
}
}  // namespace iau2000a

namespace iau2000b {
TimeResult<NutationResult> calculate(const TT& tt) {
  return tagged<quorin_core::NutationIAU2000B>(tt, 1, "IAU 2000B nutation calculation failed");
}
}  // namespace iau2000b

namespace iau2006a {
TimeResult<NutationResult> calculate(const TT& tt) {
  // The guard runs before the model, so a far epoch reports InvalidEpoch. Example: 25 centuries
  // gives "25.0 centuries".
  BASE_TRY(guard(centuries(tt)));
  return tagged<quorin_core::NutationIAU2006A>(tt, 2, "IAU 2006A nutation calculation failed");
}
}  // namespace iau2006a

}  // namespace nutation

TimeResult<NutationResult> TT::nutation_iau2000a() const { return nutation::iau2000a::calculate(*this); }
TimeResult<NutationResult> TT::nutation_iau2000b() const { return nutation::iau2000b::calculate(*this); }
TimeResult<NutationResult> TT::nutation_iau2006a() const { return nutation::iau2006a::calculate(*this); }

}  // namespace quorin_time
