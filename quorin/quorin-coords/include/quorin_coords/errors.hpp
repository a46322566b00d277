/*
 * CoordError pairs a Kind with a message text or a stored time error. Named factories build each
 * kind; the private constructor sets only the kind and the text. CoordResult<T> is std::expected
 * with CoordError as its error, used across the module. An AstroError converts implicitly into a
 * CoreCalculation error that carries its display text.
 */
#pragma once
// The coordinate module's error: every fallible operation of the module returns it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quorin_core/errors.hpp"
#include "quorin_time/time_error.hpp"

namespace quorin_coords {

// The private constructor leaves time_ empty; epoch_conversion is the factory that takes a
// TimeError.
class CoordError {
 public:
  // Stored in one byte.
  enum class Kind : std::uint8_t {
    InvalidCoordinate,
    EpochConversion,
    CoreCalculation,
    InvalidDistance,
    ObserverRequired,
    UnsupportedOperation,
    DataParse,
    DataNotAvailable,
    ExternalLibrary,
  };

  static CoordError invalid_coordinate(std::string text) {
    return CoordError(Kind::InvalidCoordinate, std::move(text));
  }
  static CoordError epoch_conversion(quorin_time::TimeError e);
  static CoordError core_calculation(std::string text) { return CoordError(Kind::CoreCalculation, std::move(text)); }
  static CoordError invalid_distance(std::string text) { return CoordError(Kind::InvalidDistance, std::move(text)); }
  static CoordError observer_required() { return CoordError(Kind::ObserverRequired, {}); }
  static CoordError unsupported_operation(std::string text) {
    return CoordError(Kind::UnsupportedOperation, std::move(text));
  }
  static CoordError data_parse(std::string text) { return CoordError(Kind::DataParse, std::move(text)); }
  static CoordError data_not_available(std::string text) { return CoordError(Kind::DataNotAvailable, std::move(text)); }
  // "{context}: {detail}"
  static CoordError external_library(std::string_view context, std::string_view detail);
  // A core error becomes CoreCalculation carrying the core error's text.
  static CoordError from_core(const quorin_core::AstroError& e) {
    // Carries only the core error's display text, not the core error itself.
    return CoordError(Kind::CoreCalculation, e.display());
  }

  // Implicit, so an AstroError can be passed wherever a CoordError is expected.
  CoordError(const quorin_core::AstroError& e) : CoordError(from_core(e)) {}  // NOLINT: implicit by design

  Kind kind() const { return kind_; }
  // The payload text (empty for ObserverRequired and EpochConversion).
  const std::string& text() const { return text_; }
  // Empty for every error built through the private constructor.
  const std::optional<quorin_time::TimeError>& time_error() const { return time_; }

  std::string display() const;

  // Kind, text and time error must all be equal, so two errors of the same kind with different
  // texts are unequal.
  friend bool operator==(const CoordError&, const CoordError&) = default;

 private:
  CoordError(Kind k, std::string t) : kind_(k), text_(std::move(t)) {}
  Kind kind_;
  std::string text_;
  std::optional<quorin_time::TimeError> time_;
};

// Success holds T; failure holds a CoordError.
template <class T>
using CoordResult = std::expected<T, CoordError>;

}  // namespace quorin_coords
