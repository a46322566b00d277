#pragma once
// Stations: the moments at which a body's longitude speed changes sign.
#include <expected>
#include <optional>
#include <vector>

#include "quorin_astrology/error.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_sky/body.hpp"
#include "quorin_sky/instant.hpp"

namespace quorin_sky {
class EphemerisSession;
}

namespace quorin_astrology::stations {

using quorin_sky::Body;

struct Station {
  quorin_sky::Instant instant{quorin_core::J2000, 0.0};
  Body body = Body::Sun;
  // The speed half a day before was not positive: the body was retrograde and turns direct.
  bool turns_direct = false;
  friend bool operator==(const Station&, const Station&) = default;
};

// Every station within `days` of `start`, in time order.
std::expected<std::vector<Station>, error::AstrologyError> all_stations(const quorin_sky::EphemerisSession& session,
                                                                        Body body, const quorin_sky::Instant& start,
                                                                        double days);
std::expected<std::optional<Station>, error::AstrologyError> next_station(const quorin_sky::EphemerisSession& session,
                                                                          Body body, const quorin_sky::Instant& start,
                                                                          double days);

}  // namespace quorin_astrology::stations
