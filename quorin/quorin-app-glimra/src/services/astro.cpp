/*
 * Builds an astronomical snapshot for a chart, off the UI thread. compute_astro turns the chart's
 * birth data, or the current moment, into a UTC Julian date and an observer location. It then
 * fills an AstroState with the positions of kBodies bodies, sundial and tide readings,
 * rise/transit/set per body, solar and lunar eclipse readings, a place label, local sidereal time
 * and latitude. spawn_astro_task runs this on a detached thread and sends the result to the UI
 * handle as an AstroReady message tagged with the caller's generation number. Failures are only
 * logged.
 */
#include <cmath>
#include <exception>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/log.hpp"
#include "glimra_compositor/msg_box.hpp"
#include "quorin_app_glimra/services/astro.hpp"
#include "quorin_core/location.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_app_glimra::astroview {

namespace {

// Indexed by the same body number that compute_astro casts to SkyBody and that horizon_of tests,
// so position 0 is the Sun and 1 the Moon.
constexpr std::array<std::string_view, kBodies> kKeys{"sun",     "moon",   "mercury", "venus",   "mars",
                                                      "jupiter", "saturn", "uranus",  "neptune", "pluto"};

// Calendar fields beyond a byte cannot be valid; the largest byte keeps them out of range
// instead of wrapping into a plausible value.
std::uint8_t field(std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255)); }

// When use_now is false, the instant comes from the birth fields, corrected from local time to
// UTC. Example with tz_offset_minutes = -300 at 12:00: -300 × -60 / 86400 = +0.2083 days, which is
// +5 h, giving 17:00 UTC.
quorin_time::JulianDate instant_of(const quorin_model::Chart& chart, bool use_now) {
  if (use_now) return quorin_time::UTC::now().jd;
  const auto& b = chart.birth_data;
  auto utc =
      quorin_time::utc_from_calendar(b.year, field(b.month), field(b.day), field(b.hour), field(b.minute), b.second);
  // The birth data hold local civil time: the offset is taken away to reach UTC.
  utc.jd.jd2 += static_cast<double>(b.tz_offset_minutes) * -60.0 / 86400.0;
  return utc.jd;
}

quorin_rise_set::Horizon horizon_of(std::uint8_t body) {
  if (body == 0) return quorin_rise_set::Horizon::Standard;    // refraction and the Sun's semidiameter
  if (body == 1) return quorin_rise_set::Horizon::Refraction;  // the Moon
  return quorin_rise_set::Horizon::Geometric;
}

// GMST comes back in hours, and the Earth turns 15° per hour. The two Julian date parts are summed
// into one double first.
double gmst_deg(const quorin_time::JulianDate& jd) { return quorin_skywatch::gmst82_hours(jd.jd1 + jd.jd2) * 15.0; }

}  // namespace

// Any index past the ten keys gives an empty view rather than failing.
std::string_view body_key(std::uint8_t index) { return index < kKeys.size() ? kKeys[index] : std::string_view(); }

double lst_from_gmst(double gmst, double longitude_deg) {
  double g = std::fmod(gmst, 360.0);
  if (g < 0) g += 360.0;
  double lst = std::fmod(g + longitude_deg, 360.0);
  if (lst < 0) lst += 360.0;
  return lst;
}

std::expected<AstroState, std::string> compute_astro(const quorin_model::Chart& chart, bool use_now) {
  const auto& b = chart.birth_data;
  // Only the month is checked here, and only for birth data; the other fields reach
  // utc_from_calendar after being clamped by field().
  if (!use_now && (b.month < 1 || b.month > 12))
    return std::unexpected(fmt::format("Invalid month in UTC calendar conversion ({})", b.month));

  const quorin_time::JulianDate instant = instant_of(chart, use_now);
  AstroState s;
  s.instant_text = quorin_time::UTC(instant).to_iso8601();

  auto observer = quorin_core::Location::from_degrees(b.latitude_deg, b.longitude_deg, b.altitude_m);
  // If the chart's coordinates are rejected, the sky is computed for latitude 0, longitude 0,
  // altitude 0.
  const quorin_core::Location where = observer ? *observer : *quorin_core::Location::from_degrees(0.0, 0.0, 0.0);

  const auto all = quorin_skywatch::sky_positions_all(instant, where);
  for (std::size_t i = 0; i < kBodies; ++i) s.positions[i] = {static_cast<std::uint8_t>(all[i].first), all[i].second};
  s.sundial = quorin_sundial::sundial_reading(instant, where);
  s.tide = quorin_tides::tide_reading(instant, where);
  // Each body gets its own horizon from horizon_of, so the Sun and Moon include refraction while
  // the others are geometric.
  for (std::uint8_t i = 0; i < kBodies; ++i)
    s.rise_set[i] = {
        i, quorin_rise_set::rise_transit_set(static_cast<quorin_skywatch::SkyBody>(i), instant, where, horizon_of(i))};
  s.solar = quorin_eclipses::solar_reading_at(instant);
  s.lunar = quorin_eclipses::lunar_reading_at(instant);

  // Without a non-empty place label, the coordinates are shown with three decimals, e.g.
  // "-12.046°, -77.043°".
  if (b.birthplace_label && !b.birthplace_label->empty())
    s.place = *b.birthplace_label;
  else
    s.place = fmt::format("{}°, {}°", base::fixed_f64(b.latitude_deg, 3), base::fixed_f64(b.longitude_deg, 3));

  // The chart's own longitude and latitude, also when the observer fell back to (0, 0).
  s.lst_deg = lst_from_gmst(gmst_deg(instant), b.longitude_deg);
  s.lat_deg = b.latitude_deg;
  return s;
}

// Characters 11 to 15 of "YYYY-MM-DDTHH:MM…" are the hour and minute; any text shorter than 16
// characters gives "--:--".
std::string hhmm(const quorin_time::JulianDate& instant) {
  const std::string text = quorin_time::UTC(instant).to_iso8601();
  return text.size() >= 16 ? text.substr(11, 5) : std::string("--:--");
}

// The point overhead has a right ascension equal to local sidereal time and a declination equal to
// the observer's latitude.
std::pair<double, double> zenith_radec(const AstroState& state) { return {state.lst_deg, state.lat_deg}; }

void spawn_astro_task(const glimra_ui::Handle<model::Msg>& handle, quorin_model::Chart chart, bool use_now,
                      std::uint64_t generation) {
  // A thread of its own rather than `Handle::spawn`: a chart whose date cannot be converted must
  // send nothing, and an exception must not escape the thread (that would end the process).
  auto body = [handle, chart = std::move(chart), use_now, generation]() mutable {
    try {
      auto state = compute_astro(chart, use_now);
      // The captured copy is replaced by an empty chart once the computation no longer needs it,
      // so its data are released before the message is built and sent.
      chart = quorin_model::Chart{};
      if (!state) {
        base::eprintln("quorin · astro: " + state.error());
        return;
      }
      // The generation passed in travels unchanged with the result. The state is shared as const,
      // so readers cannot change it.
      model::Msg msg(model::msg::AstroReady{std::make_shared<const AstroState>(std::move(*state)), generation});
      handle.dispatch(std::move(msg));
    } catch (const std::exception& e) {
      base::eprintln(std::string("quorin · astro: ") + e.what());
    } catch (...) {
      base::eprintln("quorin · astro: error desconocido");
    }
  };
  try {
    // The thread is never joined. The std::thread constructor throws system_error when no thread
    // can be started, and that ends in halt.
    std::thread(std::move(body)).detach();
  } catch (const std::system_error&) {
    glimra_compositor::halt("failed to spawn thread");
  }
}

}  // namespace quorin_app_glimra::astroview
