#pragma once
// The astronomy of the active chart's place at its moment (or at the present one): computed once
// per request on a background thread and shared read-only with the UI thread; the six astronomy
// panels format it (view/astro_panels.hpp).
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_eclipses/eclipses.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_rise_set/rise_set.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_sundial/sundial.hpp"
#include "quorin_tides/tides.hpp"
#include "quorin_time/julian.hpp"

namespace quorin_app_glimra::astroview {

inline constexpr std::size_t kBodies = 10;

// Rise, culmination and set of one body over the 24 hours after the instant.
struct RiseSetRow {
  std::uint8_t body = 0;
  quorin_rise_set::RiseTransitSet rts;
};

// Built once per computation and never changed afterwards.
struct AstroState {
  quorin_sundial::SundialReading sundial;
  std::string instant_text;  // the instant in UTC, ISO 8601 with milliseconds
  std::string place;         // the birthplace label, or the coordinates when there is none
  std::array<std::pair<std::uint8_t, quorin_skywatch::SkyPosition>, kBodies> positions{};
  std::array<RiseSetRow, kBodies> rise_set{};
  quorin_tides::TideReading tide;
  quorin_eclipses::LunarReading lunar;
  quorin_eclipses::SolarReading solar;
  double lst_deg = 0.0;  // local sidereal time, [0, 360)
  double lat_deg = 0.0;  // the chart's own latitude, even when the observer fell back to (0, 0)
};

// Key of a body index 0..9 ("sun" … "pluto"); empty beyond.
std::string_view body_key(std::uint8_t index);

// The state of the chart's place at its birth moment, or at the system clock's moment with
// `use_now`. Fails only without `use_now` when the birth month lies outside 1..12, a date the
// calendar cannot convert.
std::expected<AstroState, std::string> compute_astro(const quorin_model::Chart& chart, bool use_now);

// Local sidereal time in [0, 360) from a Greenwich sidereal time and an east longitude, both in
// degrees.
double lst_from_gmst(double gmst_deg, double longitude_deg);

// "HH:MM" of an instant in UTC, or "--:--" when its text is too short to hold one.
std::string hhmm(const quorin_time::JulianDate& instant);

// The zenith's right ascension and declination in degrees (local sidereal time and latitude),
// the centre of the visible-star query.
std::pair<double, double> zenith_radec(const AstroState& state);

// Starts the background computation for a copy of the chart: one thread that sends message 93
// with the shared state and `generation` through the handle, or, when the state cannot be made,
// sends nothing and writes the reason to standard error.
void spawn_astro_task(const glimra_ui::Handle<model::Msg>& handle, quorin_model::Chart chart, bool use_now,
                      std::uint64_t generation);

}  // namespace quorin_app_glimra::astroview
