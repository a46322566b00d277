#pragma once
#include <cstdint>
#include <string>

#include "quorin_core/errors.hpp"

namespace quorin_time {

class TimeError {
 public:
  enum class Kind : std::uint8_t { InvalidDate, ConversionError, ParseError, CalculationError, InvalidEpoch };

  static TimeError invalid_date() { return TimeError(Kind::InvalidDate, {}); }
  static TimeError conversion(std::string text) { return TimeError(Kind::ConversionError, std::move(text)); }
  static TimeError parse(std::string text) { return TimeError(Kind::ParseError, std::move(text)); }
  static TimeError calculation(std::string text) { return TimeError(Kind::CalculationError, std::move(text)); }
  static TimeError invalid_epoch(std::string text) { return TimeError(Kind::InvalidEpoch, std::move(text)); }

  // Any core error becomes a calculation error carrying its human-readable form.
  TimeError(const quorin_core::AstroError& e)
      : kind_(Kind::CalculationError), text_(e.display()) {}  // NOLINT: implicit by design

  Kind kind() const { return kind_; }
  const std::string& text() const { return text_; }

  std::string display() const;
  // `InvalidDate`, or the variant name with the quoted text: `ParseError("Input too long")`.
  std::string debug() const;

  friend bool operator==(const TimeError&, const TimeError&) = default;

 private:
  TimeError(Kind k, std::string t) : kind_(k), text_(std::move(t)) {}
  Kind kind_;
  std::string text_;
};

}  // namespace quorin_time
