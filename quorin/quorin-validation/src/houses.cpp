#include "quorin_validation/houses.hpp"

#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_validation::houses {
namespace {

using quorin_core::DEG_TO_RAD;
using quorin_core::PI;
using quorin_core::RAD_TO_DEG;
using quorin_core::TWO_PI;
constexpr double EPS = 1e-10;
constexpr double PLACIDUS_ROUNDING_FLOOR = 1e-9;  // degrees

double normalize(double x, double full) {
  double r = std::fmod(x, full);
  if (r < 0.0) r += full;
  if (r >= full) r -= full;
  return r;
}
double norm_rad(double x) { return normalize(x, TWO_PI); }
double norm_deg(double x) { return normalize(x, 360.0); }

// Difference of two longitudes in degrees brought into (−180, 180].
double signed_diff_deg(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}

double sind(double x) { return std::sin(x * DEG_TO_RAD); }
double cosd(double x) { return std::cos(x * DEG_TO_RAD); }
double tand(double x) { return std::tan(x * DEG_TO_RAD); }
double asind(double x) { return std::asin(x) * RAD_TO_DEG; }
double atand(double x) { return std::atan(x) * RAD_TO_DEG; }

// One quarter of `asc1`: the rising longitude for an oblique ascension within the first quadrant.
double asc_quarter(double y, double pole, double sin_eps, double cos_eps) {
  double s = sind(y);
  if (std::fabs(s) < EPS) s = 0.0;
  double c = cos_eps * cosd(y) - sin_eps * tand(pole);
  if (std::fabs(c) < EPS) c = 0.0;
  double a;
  if (s == 0.0) {
    a = c < 0.0 ? -EPS : EPS;
  } else if (c == 0.0) {
    a = s < 0.0 ? -90.0 : 90.0;
  } else {
    a = atand(s / c);
  }
  return a < 0.0 ? a + 180.0 : a;
}

// The ascendant, and whether it came out of the horizon formula unturned. The formula's point is
// normally the setting one and is turned by 180° to follow the midheaven; only inside the polar
// circle, where part of the ecliptic rises backwards, does the point itself already follow it.
struct Rising {
  double value;
  bool unturned;
};

Rising rising(double ramc, double latitude, double obliquity) {
  const double a0 = norm_rad(
      std::atan2(-std::cos(ramc), std::sin(obliquity) * std::tan(latitude) + std::cos(obliquity) * std::sin(ramc)));
  const double m = norm_rad(std::atan2(std::sin(ramc), std::cos(ramc) * std::cos(obliquity)));
  // The formula gives the rising or the setting point; the rising one follows the midheaven.
  if (norm_rad(a0 - m) > PI) return {norm_rad(a0 + PI), false};
  return {a0, true};
}

// The angles in degrees shared by the quadrant systems.
struct Frame {
  double th, phi, eps;          // RAMC, latitude, obliquity
  double sin_eps, cos_eps, tan_eps, tan_phi;
  double asc, mc;
  bool asc_unturned;
};

Frame frame(double ramc, double latitude, double obliquity) {
  Frame f{};
  f.th = ramc * RAD_TO_DEG;
  f.phi = latitude * RAD_TO_DEG;
  f.eps = obliquity * RAD_TO_DEG;
  f.sin_eps = sind(f.eps);
  f.cos_eps = cosd(f.eps);
  f.tan_eps = tand(f.eps);
  f.tan_phi = tand(f.phi);
  const Rising r = rising(ramc, latitude, obliquity);
  f.asc = r.value * RAD_TO_DEG;
  f.asc_unturned = r.unturned;
  f.mc = midheaven(ramc, obliquity) * RAD_TO_DEG;
  return f;
}

bool inside_polar_circle(const Frame& f) { return std::fabs(f.phi) >= 90.0 - f.eps; }

Cusps assemble(const Frame& f, double c11, double c12, double c2, double c3) {
  Cusps out{};
  quadrant_cusps(out, f.asc, f.mc, c11, c12, c2, c3);
  return out;
}

// For the systems that divide the prime vertical or the equator (Regiomontanus, Campanus): where
// the ascendant came out unturned (inside the polar circle), the MC–IC axis and the intermediate
// cusps from `asc1` are turned together, so that every house runs the same way round; otherwise
// some houses would run against the order of the signs and others with it.
Cusps assemble_oriented(const Frame& f, double c11, double c12, double c2, double c3) {
  if (!f.asc_unturned) return assemble(f, c11, c12, c2, c3);
  Cusps out{};
  quadrant_cusps(out, f.asc, f.mc + 180.0, c11 + 180.0, c12 + 180.0, c2 + 180.0, c3 + 180.0);
  return out;
}

}  // namespace

double ascendant(double ramc, double latitude, double obliquity) { return rising(ramc, latitude, obliquity).value; }

double midheaven(double ramc, double obliquity) {
  return norm_rad(std::atan2(std::sin(ramc), std::cos(ramc) * std::cos(obliquity)));
}

double asc1(double x, double pole, double sin_obliquity, double cos_obliquity) {
  x = norm_deg(x);
  const std::int32_t n = base::saturating_cast<std::int32_t>(std::floor(x / 90.0));
  if (std::fabs(90.0 - pole) < EPS) return 180.0;
  if (std::fabs(90.0 + pole) < EPS) return 0.0;
  double v;
  switch (n) {
    case 0: v = asc_quarter(x, pole, sin_obliquity, cos_obliquity); break;
    case 1: v = 180.0 - asc_quarter(180.0 - x, -pole, sin_obliquity, cos_obliquity); break;
    case 2: v = 180.0 + asc_quarter(x - 180.0, -pole, sin_obliquity, cos_obliquity); break;
    default: v = 360.0 - asc_quarter(360.0 - x, pole, sin_obliquity, cos_obliquity); break;
  }
  v = norm_deg(v);
  for (double q : {90.0, 180.0, 270.0})
    if (std::fabs(v - q) < EPS) return q;
  if (std::fabs(v - 360.0) < EPS) return 0.0;
  return v;
}

void quadrant_cusps(Cusps& cusps, double asc, double mc, double c11, double c12, double c2, double c3) {
  const double deg[12] = {asc,         c2,         c3,         mc + 180.0, c11 + 180.0, c12 + 180.0,
                          asc + 180.0, c2 + 180.0, c3 + 180.0, mc,         c11,         c12};
  for (std::size_t i = 0; i < 12; ++i) cusps[i] = norm_deg(deg[i]) * DEG_TO_RAD;
}

std::expected<double, std::string_view> placidus_iter(double rectasc, double pole0, double sin_obliquity,
                                                      double cos_obliquity, double tan_latitude, double divisor) {
  const double r = norm_deg(rectasc);
  // The pole of the cusp follows from the declination of the current estimate.
  const auto next_pole = [&](double t) { return atand(sind(asind(tan_latitude * t) / divisor) / t); };
  double t = std::tan(std::asin(sin_obliquity * sind(asc1(r, pole0, sin_obliquity, cos_obliquity))));
  if (std::fabs(t) < EPS) return r;
  double cusp = asc1(r, next_pole(t), sin_obliquity, cos_obliquity);
  double last_step = INFINITY;
  for (int i = 1; i <= 100; ++i) {
    t = std::tan(std::asin(sin_obliquity * sind(cusp)));
    if (std::fabs(t) < EPS) return r;
    const double next = asc1(r, next_pole(t), sin_obliquity, cos_obliquity);
    const double step = std::fabs(signed_diff_deg(next, cusp));
    if (i >= 2 && step < 1e-12) return next;
    // Near the polar circle asin works close to ±1, where it magnifies rounding: the estimates
    // then settle into a cycle a few 1e-12° wide. A step that no longer shrinks has reached
    // that floor; the cusp is known far better than to a micro-degree.
    if (i >= 2 && step < PLACIDUS_ROUNDING_FLOOR && step >= last_step) return next;
    if (i == 100) break;
    last_step = step;
    cusp = next;
  }
  return std::unexpected(PLACIDUS_NO_CONVERGENCE);
}

Cusps equal_houses(double ascendant) {
  Cusps out{};
  for (std::size_t i = 0; i < 12; ++i) out[i] = norm_rad(ascendant + static_cast<double>(i) * 30.0 * DEG_TO_RAD);
  return out;
}

Cusps porphyry_houses(double ramc, double latitude, double obliquity) {
  Frame f = frame(ramc, latitude, obliquity);
  double d = signed_diff_deg(f.asc, f.mc);
  if (d < 0.0) {
    f.asc = norm_deg(f.asc + 180.0);
    d = signed_diff_deg(f.asc, f.mc);
  }
  return assemble(f, norm_deg(f.mc + d / 3.0), norm_deg(f.mc + 2.0 * d / 3.0), norm_deg(f.asc + (180.0 - d) / 3.0),
                  norm_deg(f.asc + 2.0 * (180.0 - d) / 3.0));
}

Cusps regiomontanus_houses(double ramc, double latitude, double obliquity) {
  const Frame f = frame(ramc, latitude, obliquity);
  const double fh1 = atand(0.5 * f.tan_phi);
  const double fh2 = atand(cosd(30.0) * f.tan_phi);
  const auto a = [&](double x, double pole) { return asc1(x, pole, f.sin_eps, f.cos_eps); };
  return assemble_oriented(f, a(f.th + 30.0, fh1), a(f.th + 60.0, fh2), a(f.th + 120.0, fh2), a(f.th + 150.0, fh1));
}

std::expected<Cusps, std::string_view> placidus_houses(double ramc, double latitude, double obliquity) {
  const Frame f = frame(ramc, latitude, obliquity);
  if (inside_polar_circle(f)) return std::unexpected(PLACIDUS_POLAR);
  // The poles of the cusps are found through 1 / tan ε.
  if (f.tan_eps == 0.0) return std::unexpected(PLACIDUS_ZERO_OBLIQUITY);
  const double a = asind(f.tan_eps * f.tan_phi);
  const double fh1 = atand(sind(a / 3.0) / f.tan_eps);
  const double fh2 = atand(sind(2.0 * a / 3.0) / f.tan_eps);
  const auto iter = [&](double x, double pole, double divisor) {
    return placidus_iter(x, pole, f.sin_eps, f.cos_eps, f.tan_phi, divisor);
  };
  const auto c11 = BASE_TRY(iter(f.th + 30.0, fh1, 3.0));
  const auto c12 = BASE_TRY(iter(f.th + 60.0, fh2, 1.5));
  const auto c2 = BASE_TRY(iter(f.th + 120.0, fh2, 1.5));
  const auto c3 = BASE_TRY(iter(f.th + 150.0, fh1, 3.0));
  return assemble(f, c11, c12, c2, c3);
}

std::expected<Cusps, std::string_view> koch_houses(double ramc, double latitude, double obliquity) {
  const Frame f = frame(ramc, latitude, obliquity);
  if (inside_polar_circle(f)) return std::unexpected(KOCH_POLAR);
  // A third of the midheaven's ascensional difference under the birth latitude.
  double s = sind(f.mc) * f.sin_eps / cosd(f.phi);
  s = std::fmax(-1.0, std::fmin(1.0, s));
  const double c = std::atan(f.tan_phi / std::sqrt(1.0 - s * s));
  const double ad3 = asind(std::sin(c) * s) / 3.0;
  const auto a = [&](double x) { return asc1(x, f.phi, f.sin_eps, f.cos_eps); };
  return assemble(f, a(f.th + 30.0 - 2.0 * ad3), a(f.th + 60.0 - ad3), a(f.th + 120.0 + ad3),
                  a(f.th + 150.0 + 2.0 * ad3));
}

std::expected<Cusps, std::string_view> campanus_houses(double ramc, double latitude, double obliquity) {
  const Frame f = frame(ramc, latitude, obliquity);
  const double fh1 = asind(sind(f.phi) * 0.5);
  const double fh2 = asind(sind(f.phi) * 0.5 * std::sqrt(3.0));
  // cos 90° is not 0 in floating point, so the pole is recognised within the tolerance used
  // for the poles throughout.
  if (std::fabs(90.0 - std::fabs(f.phi)) < EPS) return std::unexpected(CAMPANUS_POLE);
  const double cos_phi = cosd(f.phi);
  const double xh1 = atand(std::sqrt(3.0) / cos_phi);
  const double xh2 = atand((1.0 / std::sqrt(3.0)) / cos_phi);
  const double u = f.th + 90.0;
  const auto a = [&](double x, double pole) { return asc1(x, pole, f.sin_eps, f.cos_eps); };
  return assemble_oriented(f, a(u - xh1, fh1), a(u - xh2, fh2), a(u + xh2, fh2), a(u + xh1, fh1));
}

std::expected<Cusps, std::string_view> polich_page_houses(double ramc, double latitude, double obliquity) {
  const Frame f = frame(ramc, latitude, obliquity);
  if (inside_polar_circle(f)) return std::unexpected(POLICH_PAGE_POLAR);
  const auto cusp = [&](double h, double tan_pole) {
    return std::atan2(sind(h), cosd(h) * f.cos_eps - f.sin_eps * tan_pole) * RAD_TO_DEG;
  };
  const double third = f.tan_phi / 3.0;
  const double two_thirds = 2.0 * f.tan_phi / 3.0;
  return assemble(f, cusp(f.th + 30.0, third), cusp(f.th + 60.0, two_thirds), cusp(f.th + 120.0, two_thirds),
                  cusp(f.th + 150.0, third));
}

}  // namespace quorin_validation::houses
