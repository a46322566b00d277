/*
 * Wraps the core IAU 2000 and IAU 2006 precession models as results tagged 1 and 2, turning a core
 * failure into a calculation error with the model's own message.
 */
#include "quorin_time/precession.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_time {

namespace {

using quorin_core::DAYS_PER_JULIAN_CENTURY;

TimeResult<PrecessionResult> tagged_precession(
    const std::expected<quorin_core::PrecessionMatrices, quorin_core::AstroError>& r, std::uint8_t model,
    const char* failure) {
  if (!r) return std::unexpected(TimeError::calculation(failure));
  return PrecessionResult{*r, model};
}

}  // namespace

namespace precession {

namespace iau2000 {
// This model takes T from the sum of the two parts.
TimeResult<PrecessionResult> calculate(const TT& tt) {
  // Adding the parts before subtracting J2000 rounds at full Julian-date magnitude, unlike IAU
  // 2006, which receives both parts unchanged.
  const double t = ((tt.jd1() + tt.jd2()) - J2000) / DAYS_PER_JULIAN_CENTURY;
  return tagged_precession(quorin_core::PrecessionIAU2000::compute(t), 1, "IAU 2000 precession calculation failed");
}
}  // namespace iau2000

namespace iau2006 {
TimeResult<PrecessionResult> calculate(const TT& tt) {
  return tagged_precession(quorin_core::PrecessionIAU2006::compute(tt.jd1(), tt.jd2()), 2,
                           "IAU 2006 precession calculation failed");
}
}  // namespace iau2006

}  // namespace precession

// The TT methods forward to these functions without further checks.
TimeResult<PrecessionResult> TT::precession_iau2000() const { return precession::iau2000::calculate(*this); }
TimeResult<PrecessionResult> TT::precession_iau2006() const { return precession::iau2006::calculate(*this); }

}  // namespace quorin_time
