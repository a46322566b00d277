/*
 * Builds AstroError values for each error kind and renders them as text, both as a readable
 * message and as a form that names every field. Each factory wraps its arguments in the matching
 * alternative of the error's variant. display and debug each visit the held alternative with a
 * local overload set. An alternative added to the variant therefore needs a case in both visitors,
 * or std::visit will not compile.
 */
#include "quorin_core/errors.hpp"

#include <fmt/format.h>

#include "base/text.hpp"

namespace quorin_core {

std::string_view to_string(MathErrorKind kind) {
  switch (kind) {
    case MathErrorKind::Overflow: return "Overflow";
    case MathErrorKind::Underflow: return "Underflow";
    case MathErrorKind::PrecisionLoss: return "PrecisionLoss";
    case MathErrorKind::DivisionByZero: return "DivisionByZero";
    case MathErrorKind::InvalidInput: return "InvalidInput";
    case MathErrorKind::NotFinite: return "NotFinite";
    case MathErrorKind::OutOfRange: return "OutOfRange";
  }
  // Reached only for a value outside the seven named enumerators, such as one produced by a cast.
  return "?";
}

// Every factory copies its string views into owned std::string members, so the caller's views may
// refer to temporaries.
AstroError AstroError::invalid_date(std::int32_t year, std::int32_t month, std::int32_t day, std::string_view message) {
  return AstroError(InvalidDate{year, month, day, std::string(message)});
}
AstroError AstroError::math_error(std::string_view operation, MathErrorKind kind, std::string_view message) {
  return AstroError(MathError{std::string(operation), kind, std::string(message)});
}
AstroError AstroError::external_library_error(std::string_view function, std::int32_t status_code,
                                              std::string_view message) {
  return AstroError(ExternalLibraryError{std::string(function), status_code, std::string(message)});
}
AstroError AstroError::data_error(std::string_view file_type, std::string_view operation, std::string_view message) {
  return AstroError(DataError{std::string(file_type), std::string(operation), std::string(message)});
}
AstroError AstroError::calculation_error(std::string_view context, std::string_view message) {
  return AstroError(CalculationError{std::string(context), std::string(message)});
}

std::string AstroError::display() const {
  struct V {
    std::string operator()(const InvalidDate& e) const {
      // Month and day are zero-padded to two digits, so month 3 and day 7 print as 03 and 07. The
      // year is printed unpadded.
      return fmt::format("Invalid date {}-{:02}-{:02}: {}", e.year, e.month, e.day, e.message);
    }
    std::string operator()(const MathError& e) const {
      return fmt::format("Math error in {} ({}): {}", e.operation, to_string(e.kind), e.message);
    }
    std::string operator()(const ExternalLibraryError& e) const {
      return fmt::format("External library error in {}: status {} - {}", e.function, e.status_code, e.message);
    }
    std::string operator()(const DataError& e) const {
      return fmt::format("Data error ({} - {}): {}", e.file_type, e.operation, e.message);
    }
    std::string operator()(const CalculationError& e) const {
      return fmt::format("Calculation error in {}: {}", e.context, e.message);
    }
  };
  // std::visit calls the operator that matches whichever alternative value() currently holds.
  return std::visit(V{}, value());
}

// Unlike display, every string field goes through base::debug_str and is labelled by name. The
// doubled braces in the format strings print literal braces.
std::string AstroError::debug() const {
  using base::debug_str;
  struct V {
    std::string operator()(const InvalidDate& e) const {
      return fmt::format("InvalidDate {{ year: {}, month: {}, day: {}, message: {} }}", e.year, e.month, e.day,
                         debug_str(e.message));
    }
    std::string operator()(const MathError& e) const {
      return fmt::format("MathError {{ operation: {}, kind: {}, message: {} }}", debug_str(e.operation),
                         to_string(e.kind), debug_str(e.message));
    }
    std::string operator()(const ExternalLibraryError& e) const {
      return fmt::format("ExternalLibraryError {{ function: {}, status_code: {}, message: {} }}", debug_str(e.function),
                         e.status_code, debug_str(e.message));
    }
    std::string operator()(const DataError& e) const {
      return fmt::format("DataError {{ file_type: {}, operation: {}, message: {} }}", debug_str(e.file_type),
                         debug_str(e.operation), debug_str(e.message));
    }
    std::string operator()(const CalculationError& e) const {
      return fmt::format("CalculationError {{ context: {}, message: {} }}", debug_str(e.context), debug_str(e.message));
    }
  };
  return std::visit(V{}, value());
}

}  // namespace quorin_core
