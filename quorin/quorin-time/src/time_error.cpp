/*
 * Turns a TimeError into text. display() gives a per-kind prefix plus the stored text; debug()
 * gives the kind's name with the text passed through debug_str.
 */
#include "quorin_time/time_error.hpp"

#include "base/text.hpp"

namespace quorin_time {
namespace {

const char* variant_name(TimeError::Kind k) {
  switch (k) {
    case TimeError::Kind::InvalidDate: return "InvalidDate";
    case TimeError::Kind::ConversionError: return "ConversionError";
    case TimeError::Kind::ParseError: return "ParseError";
    case TimeError::Kind::CalculationError: return "CalculationError";
    case TimeError::Kind::InvalidEpoch: return "InvalidEpoch";
  }
  // Reached only for a value outside the five named kinds.
  return "?";
}

}  // namespace

std::string TimeError::display() const {
  switch (kind_) {
    // InvalidDate carries no text, so neither display() nor debug() shows text_ for it.
    case Kind::InvalidDate: return "Invalid date";
    case Kind::ConversionError: return "Conversion error: " + text_;
    case Kind::ParseError: return "Parse error: " + text_;
    case Kind::CalculationError: return "Calculation error: " + text_;
    case Kind::InvalidEpoch: return "Invalid epoch: " + text_;
  }
  return {};
}

std::string TimeError::debug() const {
  if (kind_ == Kind::InvalidDate) return "InvalidDate";
  return std::string(variant_name(kind_)) + "(" + base::debug_str(text_) + ")";
}

}  // namespace quorin_time
