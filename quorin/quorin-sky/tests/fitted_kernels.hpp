#pragma once
// Test kernels written from the built-in theories: type 2 segments interpolating, over a window
// of a few weeks, the states the analytic oracle gives. The planet kernel holds the Sun, the
// planets' and the Earth-Moon barycentres relative to the solar-system barycentre (the Sun is
// placed at it) and the Earth and the Moon relative to their barycentre. The asteroid kernel
// holds chosen bodies relative to the Sun, each a copy of a planet's heliocentric path, so that
// its apparent place can be compared with that planet's.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "../../quorin-ephemeris/tests/spk_writer.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_validation/oracle.hpp"

namespace fitted_kernels {

using quorin_core::Vector3;

using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;
// Moon / (Earth + Moon); any share gives the same geocentric Moon.
inline constexpr double MOON_SHARE = 0.012150584;

using Position = std::function<Vector3(double jd_tdb)>;

inline Vector3 plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 times(const Vector3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }

inline const quorin_validation::Oracle& analytic() {
  static const quorin_validation::Oracle oracle = *quorin_validation::Oracle::create(std::nullopt);
  return oracle;
}
inline Vector3 state(std::int32_t target, std::int32_t center, double jd) {
  return analytic().state(target, center, jd, quorin_validation::Frame::Icrf).value().position;
}

inline std::vector<spk_writer::Type2Record> fit(const Position& f, double init_et, double intlen, int records, int n) {
  return spk_writer::fit_type2(f, init_et, intlen, records, n);
}

struct Window {
  double start_jd;
  double days;
  double init_et() const { return (start_jd - J2000) * SECONDS_PER_DAY; }
  double span_et() const { return days * SECONDS_PER_DAY; }
};

inline spk_writer::Segment segment(std::int32_t target, std::int32_t center, const Window& w, int records, int n,
                                   const Position& f) {
  const double intlen = w.span_et() / records;
  return spk_writer::type2(target, center, w.init_et(), intlen, fit(f, w.init_et(), intlen, records, n));
}

inline std::vector<unsigned char> planet_kernel(const Window& w) {
  const int short_records = static_cast<int>(std::ceil(w.days / 2.0));
  const int long_records = static_cast<int>(std::ceil(w.days / 8.0));
  std::vector<spk_writer::Segment> segments;
  segments.push_back(segment(10, 0, w, 1, 2, [](double) { return Vector3{}; }));
  auto earth = [](double jd) { return state(399, 10, jd); };
  auto moon = [](double jd) { return state(301, 399, jd); };
  segments.push_back(
      segment(3, 0, w, long_records, 14, [=](double jd) { return plus(earth(jd), times(moon(jd), MOON_SHARE)); }));
  for (std::int32_t planet : {1, 2, 4, 5, 6, 7, 8, 9})
    segments.push_back(segment(planet, 0, w, long_records, 14, [planet](double jd) { return state(planet, 10, jd); }));
  segments.push_back(segment(399, 3, w, short_records, 14, [=](double jd) { return times(moon(jd), -MOON_SHARE); }));
  segments.push_back(
      segment(301, 3, w, short_records, 14, [=](double jd) { return times(moon(jd), 1.0 - MOON_SHARE); }));
  return spk_writer::build(segments).bytes;
}

// Each pair (asteroid code, planet code): the asteroid follows the planet's heliocentric path.
inline std::vector<unsigned char> asteroid_kernel(const Window& w,
                                                  const std::vector<std::pair<std::int32_t, std::int32_t>>& copies) {
  const int records = static_cast<int>(std::ceil(w.days / 8.0));
  std::vector<spk_writer::Segment> segments;
  for (const auto& [code, planet] : copies)
    segments.push_back(segment(code, 10, w, records, 14, [planet](double jd) { return state(planet, 10, jd); }));
  return spk_writer::build(segments).bytes;
}

}  // namespace fitted_kernels
