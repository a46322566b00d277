/*
 * Builds CoordError values and renders them as messages. The two factories fill a kind-specific
 * payload: either a wrapped time error or a "context: detail" text. display() puts a fixed phrase
 * chosen by kind in front of that payload.
 */
#include "quorin_coords/errors.hpp"

namespace quorin_coords {

// The text is left empty because the message for this kind comes from the stored time error.
CoordError CoordError::epoch_conversion(quorin_time::TimeError e) {
  CoordError out(Kind::EpochConversion, {});
  out.time_ = std::move(e);
  return out;
}

CoordError CoordError::external_library(std::string_view context, std::string_view detail) {
  std::string text(context);
  text += ": ";
  text += detail;
  return CoordError(Kind::ExternalLibrary, std::move(text));
}

std::string CoordError::display() const {
  switch (kind_) {
    case Kind::InvalidCoordinate: return "Invalid coordinate: " + text_;
    // If no time error is stored, the message ends right after the colon.
    case Kind::EpochConversion: return "Epoch conversion failed: " + (time_ ? time_->display() : std::string());
    case Kind::CoreCalculation: return "Core astronomical calculation failed: " + text_;
    case Kind::InvalidDistance: return "Invalid distance: " + text_;
    case Kind::ObserverRequired: return "Observer location required for topocentric coordinates";
    case Kind::UnsupportedOperation: return "Coordinate operation not supported: " + text_;
    case Kind::DataParse: return "Data parsing failed: " + text_;
    case Kind::DataNotAvailable: return "Data not available: " + text_;
    case Kind::ExternalLibrary: return "External error: " + text_;
  }
  // Reached only for a kind value outside the listed enumerators, and yields an empty string.
  return {};
}

}  // namespace quorin_coords
