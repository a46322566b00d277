/*
 * Gives text forms: to_string(Frame) returns the names FRAME_NAMES lists for reading, or "?"
 * outside the enum, and Corrections::debug formats all three flags.
 */
#include "quorin_validation/fixture_selectors.hpp"

#include <fmt/format.h>

namespace quorin_validation {

std::string_view to_string(Frame frame) {
  switch (frame) {
    case Frame::Icrf: return "Icrf";
    case Frame::EclipticJ2000: return "EclipticJ2000";
    case Frame::TrueEquatorEquinoxOfDate: return "TrueEquatorEquinoxOfDate";
  }
  return "?";
}

std::string Corrections::debug() const {
  return fmt::format("Corrections {{ light_time: {}, stellar_aberration: {}, gravitational_deflection: {} }}",
                     light_time, stellar_aberration, gravitational_deflection);
}

}  // namespace quorin_validation
