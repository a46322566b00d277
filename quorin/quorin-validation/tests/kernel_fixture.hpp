#pragma once
// Test kernels for the eclipse, rising and setting and star tests, written to the test's
// temporary folder (never committed):
//   - `sky()`: type 2 segments fitted to the built-in theories over two windows around real
//     events (March-April 2024 and March-April 2025): the Sun and the Earth-Moon barycentre
//     relative to the solar-system barycentre, the Earth and the Moon relative to their
//     barycentre. The Sun's offset from the barycentre comes from ERFA's Earth ephemeris
//     (barycentric minus heliocentric Earth), so that barycentric velocities are realistic.
//   - `straight_line(...)`, `straight_line_km_s(...)`: one segment in which a body moves on a
//     straight line at constant velocity, for made-up geometries.
#include <erfa.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "../../quorin-ephemeris/tests/spk_writer.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/vector3.hpp"
#include "quorin_ephemeris/earth.hpp"
#include "quorin_ephemeris/moon.hpp"
#include "quorin_ephemeris/planets.hpp"
#include "quorin_validation/oracle.hpp"

namespace kernel_fixture {

using quorin_core::Vector3;

using quorin_core::AU_KM;
using quorin_core::J2000;
using quorin_core::SECONDS_PER_DAY;

inline Vector3 plus(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 times(const Vector3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }

using Position = std::function<Vector3(double jd_tdb)>;

// ---- Truth the sky kernel is fitted to (km, ICRS axes) ----

inline quorin_time::JulianDate tdb(double jd) { return {jd, 0.0}; }
inline Vector3 sun_ssb(double jd) {
  double pvh[2][3], pvb[2][3];
  eraEpv00(jd, 0.0, pvh, pvb);
  return {(pvb[0][0] - pvh[0][0]) * AU_KM, (pvb[0][1] - pvh[0][1]) * AU_KM, (pvb[0][2] - pvh[0][2]) * AU_KM};
}
inline Vector3 emb_helio(double jd) {
  return times(quorin_ephemeris::vsop2013_heliocentric_position(quorin_ephemeris::Vsop2013Body::Emb, tdb(jd)).value(),
               AU_KM);
}
inline Vector3 emb_ssb(double jd) { return plus(emb_helio(jd), sun_ssb(jd)); }
inline Vector3 earth_emb(double jd) {
  return minus(times(quorin_ephemeris::Vsop2013Earth{}.heliocentric_position(tdb(jd)).value(), AU_KM), emb_helio(jd));
}
inline Vector3 moon_emb(double jd) {
  return plus(quorin_ephemeris::ElpMpp02Moon{quorin_ephemeris::ElpFit::Llr}.geocentric_position_icrs(tdb(jd)).value(),
              earth_emb(jd));
}

inline std::vector<spk_writer::Type2Record> fit(const Position& f, double init_et, double intlen, int records, int n) {
  return spk_writer::fit_type2(f, init_et, intlen, records, n);
}

struct Window {
  double start_jd;
  int days;  // a multiple of 4
};
// 2024-03-01 to 2024-04-18: the penumbral lunar eclipse of 2024-03-25 and the total solar
// eclipse of 2024-04-08.
inline constexpr Window WINDOW_2024{2460370.5, 48};
// 2025-03-01 to 2025-04-10: the total lunar eclipse of 2025-03-14 and the partial solar eclipse
// of 2025-03-29.
inline constexpr Window WINDOW_2025{2460735.5, 40};

inline spk_writer::Segment fitted(std::int32_t target, std::int32_t center, const Window& w, int days_per_record, int n,
                                  const Position& f) {
  const double init = (w.start_jd - J2000) * SECONDS_PER_DAY;
  const int records = w.days / days_per_record;
  const double intlen = days_per_record * SECONDS_PER_DAY;
  return spk_writer::type2(target, center, init, intlen, fit(f, init, intlen, records, n));
}

struct Sky {
  spk_writer::TempFile file;
  std::optional<quorin_validation::Oracle> oracle;
  const quorin_ephemeris::SpkFile& spk() const { return *oracle->planet_kernel(); }
};

// Built once per test program.
inline const Sky& sky() {
  static const std::unique_ptr<Sky> kernel = [] {
    std::vector<spk_writer::Segment> segments;
    for (const Window& w : {WINDOW_2024, WINDOW_2025}) {
      segments.push_back(fitted(10, 0, w, w.days / 2, 10, sun_ssb));
      segments.push_back(fitted(3, 0, w, 4, 12, emb_ssb));
      segments.push_back(fitted(399, 3, w, 4, 14, earth_emb));
      segments.push_back(fitted(301, 3, w, 4, 14, moon_emb));
    }
    auto k = std::make_unique<Sky>();
    k->file.write(spk_writer::build(segments).bytes);
    auto oracle = quorin_validation::Oracle::create(k->file.path());
    if (!oracle)
      ADD_FAILURE() << oracle.error().display();
    else
      k->oracle.emplace(std::move(*oracle));
    return k;
  }();
  return *kernel;
}

// ---- Made-up geometries ----

// A body at `p_km` (at `mid_jd`) moving `v_km_per_day`, from mid_jd − half_days to
// mid_jd + half_days.
inline spk_writer::Segment straight_line(std::int32_t target, std::int32_t center, double mid_jd, double half_days,
                                         const Vector3& p_km, const Vector3& v_km_per_day = {}) {
  spk_writer::Type2Record rec;
  rec.mid = (mid_jd - J2000) * SECONDS_PER_DAY;
  rec.radius = half_days * SECONDS_PER_DAY;
  rec.cx = {p_km.x, v_km_per_day.x * half_days};
  rec.cy = {p_km.y, v_km_per_day.y * half_days};
  rec.cz = {p_km.z, v_km_per_day.z * half_days};
  return spk_writer::type2(target, center, rec.mid - rec.radius, 2 * rec.radius, {rec});
}

// The same with the velocity in km/s: position p at jd, velocity v, over ±`days`.
inline spk_writer::Segment straight_line_km_s(std::int32_t target, std::int32_t center, double jd, const Vector3& p,
                                              const Vector3& v, double days = 2.0) {
  const double mid = (jd - J2000) * SECONDS_PER_DAY, radius = days * SECONDS_PER_DAY;
  return spk_writer::type2(target, center, mid - radius, 2 * radius,
                           {{mid, radius, {p.x, v.x * radius}, {p.y, v.y * radius}, {p.z, v.z * radius}}});
}

// A kernel of four straight-line segments: the Earth at the Earth-Moon barycentre, which sits at
// the solar-system barycentre, and the Sun and the Moon where given (geocentric).
struct Scene {
  spk_writer::TempFile file;
  std::optional<quorin_ephemeris::SpkFile> spk;
};
inline std::unique_ptr<Scene> scene(double mid_jd, double half_days, const Vector3& sun_km, const Vector3& moon_km,
                                    const Vector3& moon_v_km_per_day = {}) {
  auto s = std::make_unique<Scene>();
  s->file.write(
      spk_writer::build({straight_line(10, 0, mid_jd, half_days, sun_km), straight_line(3, 0, mid_jd, half_days, {}),
                         straight_line(399, 3, mid_jd, half_days, {}),
                         straight_line(301, 3, mid_jd, half_days, moon_km, moon_v_km_per_day)})
          .bytes);
  auto spk = quorin_ephemeris::SpkFile::open(s->file.path());
  if (!spk)
    ADD_FAILURE() << spk.error().display();
  else
    s->spk.emplace(std::move(*spk));
  return s;
}

}  // namespace kernel_fixture
