/*
 * Renders an SpkError as text in two forms. display gives a readable sentence per kind, and debug
 * gives a constructor-like form, with strings escaped through base::debug_str and the epoch
 * formatted through base::debug_f64.
 */
#include "quorin_ephemeris/spk_error.hpp"

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/text.hpp"

namespace quorin_ephemeris {

std::string SpkError::display() const {
  switch (kind_) {
    case Kind::Io: return "IO error: " + text_;
    case Kind::InvalidFormat: return "Invalid SPK format: " + text_;
    case Kind::InvalidData: return "Invalid SPK data: " + text_;
    case Kind::SegmentNotFound:
      return fmt::format("No segment found for body {} relative to {} at JD {}", body_, center_,
                         base::display_f64(epoch_));
    case Kind::UnsupportedType: return fmt::format("Unsupported SPK type: {}", type_);
  }
  // Reached only if kind_ holds a value outside the listed enumerators; both functions then return
  // an empty string.
  return {};
}

std::string SpkError::debug() const {
  switch (kind_) {
    case Kind::Io: return "Io(" + base::debug_str(text_) + ")";
    case Kind::InvalidFormat: return "InvalidFormat(" + base::debug_str(text_) + ")";
    case Kind::InvalidData: return "InvalidData(" + base::debug_str(text_) + ")";
    case Kind::SegmentNotFound:
      return fmt::format("SegmentNotFound {{ body: {}, center: {}, epoch: {} }}", body_, center_,
                         base::debug_f64(epoch_));
    case Kind::UnsupportedType: return fmt::format("UnsupportedType({})", type_);
  }
  return {};
}

}  // namespace quorin_ephemeris
