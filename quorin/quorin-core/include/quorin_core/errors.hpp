/*
 * Defines AstroError, an error whose value is a std::variant of five failure kinds, each a plain
 * struct of descriptive fields. Each kind has a matching static factory on AstroError, whose
 * parameters mirror that kind's fields. The text forms come from display() and debug(), and
 * MathError's kind is named by to_string.
 */
#pragma once
// The error shared by the time, coordinate and ephemeris code.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/variant_error.hpp"

namespace quorin_core {

// The one-byte underlying type keeps the kind small next to MathError's two strings.
enum class MathErrorKind : std::uint8_t {
  Overflow,
  Underflow,
  PrecisionLoss,
  DivisionByZero,
  InvalidInput,
  NotFinite,
  OutOfRange,
};

// The variant name, as used in messages and debug forms.
std::string_view to_string(MathErrorKind kind);

// Each alternative defaults its equality, so two errors of one kind compare equal only when every
// field, message text included, matches.
struct AstroErrorKinds {
  struct InvalidDate {
    std::int32_t year;
    std::int32_t month;
    std::int32_t day;
    std::string message;
    friend bool operator==(const InvalidDate&, const InvalidDate&) = default;
  };
  struct MathError {
    std::string operation;
    MathErrorKind kind;
    std::string message;
    friend bool operator==(const MathError&, const MathError&) = default;
  };
  struct ExternalLibraryError {
    std::string function;
    std::int32_t status_code;
    std::string message;
    friend bool operator==(const ExternalLibraryError&, const ExternalLibraryError&) = default;
  };
  struct DataError {
    std::string file_type;
    std::string operation;
    std::string message;
    friend bool operator==(const DataError&, const DataError&) = default;
  };
  struct CalculationError {
    std::string context;
    std::string message;
    friend bool operator==(const CalculationError&, const CalculationError&) = default;
  };
  using Value = std::variant<InvalidDate, MathError, ExternalLibraryError, DataError, CalculationError>;
};

// The variant type comes from AstroErrorKinds::Value, which the base class is given as its
// template argument.
class AstroError : public base::VariantError<AstroErrorKinds> {
 public:
  // Factories take string_view but the kinds hold std::string, so the text outlives the caller's
  // buffer.
  static AstroError invalid_date(std::int32_t year, std::int32_t month, std::int32_t day, std::string_view message);
  static AstroError math_error(std::string_view operation, MathErrorKind kind, std::string_view message);
  static AstroError external_library_error(std::string_view function, std::int32_t status_code,
                                           std::string_view message);
  static AstroError data_error(std::string_view file_type, std::string_view operation, std::string_view message);
  static AstroError calculation_error(std::string_view context, std::string_view message);

  // Human-readable form.
  std::string display() const;
  // Structural form: `MathError { operation: "…", kind: InvalidInput, message: "…" }`.
  std::string debug() const;

 private:
  using VariantError::VariantError;
};

}  // namespace quorin_core
