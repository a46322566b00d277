#pragma once
#include <cstdint>
#include <string>

namespace quorin_ephemeris {

// Failure of the SPK kernel reader. Kernel files are outside input: every malformed value
// ends in one of these, never in a read outside the file.
class SpkError {
 public:
  enum class Kind : std::uint8_t { Io, InvalidFormat, InvalidData, SegmentNotFound, UnsupportedType };

  static SpkError io(std::string os_message) { return SpkError(Kind::Io, std::move(os_message)); }
  static SpkError invalid_format(std::string text) { return SpkError(Kind::InvalidFormat, std::move(text)); }
  static SpkError invalid_data(std::string text) { return SpkError(Kind::InvalidData, std::move(text)); }
  static SpkError segment_not_found(std::int32_t body, std::int32_t center, double epoch) {
    SpkError e(Kind::SegmentNotFound, {});
    e.body_ = body;
    e.center_ = center;
    e.epoch_ = epoch;
    return e;
  }
  static SpkError unsupported_type(std::int32_t type) {
    SpkError e(Kind::UnsupportedType, {});
    e.type_ = type;
    return e;
  }

  Kind kind() const { return kind_; }
  // Payload of Io, InvalidFormat and InvalidData.
  const std::string& text() const { return text_; }
  // Payload of SegmentNotFound.
  std::int32_t body() const { return body_; }
  std::int32_t center() const { return center_; }
  double epoch() const { return epoch_; }
  // Payload of UnsupportedType.
  std::int32_t type() const { return type_; }

  std::string display() const;
  // `InvalidData("…")`, `SegmentNotFound { body: 301, center: 399, epoch: 2451545.0 }`,
  // `UnsupportedType(21)`.
  std::string debug() const;

  friend bool operator==(const SpkError&, const SpkError&) = default;

 private:
  SpkError(Kind k, std::string t) : kind_(k), text_(std::move(t)) {}
  Kind kind_;
  std::string text_;
  std::int32_t body_ = 0;
  std::int32_t center_ = 0;
  double epoch_ = 0.0;
  std::int32_t type_ = 0;
};

}  // namespace quorin_ephemeris
