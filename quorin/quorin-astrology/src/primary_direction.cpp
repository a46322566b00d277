#include "quorin_astrology/primary_direction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/result.hpp"
#include "quorin_astrology/mundane.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_astrology::primary_direction {

namespace {

using chart::NatalChart;
using chart::Placement;
using error::AstrologyError;
using quorin_core::HALF_PI;
using quorin_core::PI;
using quorin_core::TWO_PI;

using quorin_core::DEG_TO_RAD;
using quorin_core::RAD_TO_DEG;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::string_view kCircumpolar =
    "promissor is circumpolar at the observer's latitude — Placidus primary directions undefined";

// Remainder modulo 2π, made non-negative.
double reduce(double x) {
  const double r = std::fmod(x, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

// Into (−π, π] after reducing into [0, 2π).
double wrap(double x) {
  const double r = reduce(x);
  return r > PI ? r - TWO_PI : r;
}

// Remainder modulo 4, made non-negative.
double mod4(double x) {
  const double r = std::fmod(x, 4.0);
  return r < 0.0 ? r + 4.0 : r;
}

struct Equatorial {
  double ra;
  double dec;
};

// The sine and cosine of the obliquity, taken once for all the points of one direction.
struct Obliquity {
  double sin, cos;
  explicit Obliquity(double eps) : sin(std::sin(eps)), cos(std::cos(eps)) {}
};

// The point of the ecliptic (latitude zero) at tropical longitude `lon`.
Equatorial ecliptic_point(double lon, const Obliquity& obliquity) {
  const double sin_lon = std::sin(lon);
  return {reduce(std::atan2(sin_lon * obliquity.cos, std::cos(lon))), std::asin(obliquity.sin * sin_lon)};
}

// What every direction of one chart shares.
struct Sky {
  double phi;
  double sin_phi, cos_phi;
  double ramc;
  double aya;
  Obliquity obliquity;
  explicit Sky(const NatalChart& chart)
      : phi(chart.birth.location.latitude()),
        sin_phi(std::sin(phi)),
        cos_phi(std::cos(phi)),
        ramc(chart.ramc),
        aya(chart.ayanamsha),
        obliquity(chart.obliquity) {}
};

// What a direction needs of its promissor whatever the significator, formed once per promissor
// for the method in use. A complete list pairs every promissor with every significator, so the
// trigonometry of each side is done once and a pair costs a few operations.
struct PromissorPart {
  double mp = 0.0;            // distance from the meridian: RAMC − RA in (−π, π]
  Equatorial ecliptic{};      // the point of the ecliptic at its longitude
  double placidus_ad = 0.0;   // ascensional difference of the body
  double campanus_k = 0.0;    // −tan δ · sin φ
  double cos_dp = 0.0, sin_dp = 0.0;
  double tan_ecliptic_dec = 0.0;
  bool ecliptic_east = false;  // the ecliptic point lies east of the meridian
  bool circumpolar = false;    // Placidus only: never rises or sets
};

PromissorPart promissor_part(const Sky& sky, const Placement& promissor, DirectionMethod method) {
  PromissorPart out;
  const double dp = promissor.declination;
  out.mp = wrap(sky.ramc - promissor.right_ascension);
  out.ecliptic = ecliptic_point(reduce(promissor.longitude + sky.aya), sky.obliquity);
  switch (method) {
    case DirectionMethod::Placidus: {
      const double x = std::tan(dp) * std::tan(sky.phi);
      out.circumpolar = std::fabs(x) > 1.0;
      out.placidus_ad = std::asin(x);
      break;
    }
    case DirectionMethod::Equatorial: break;
    case DirectionMethod::Campanus:
      out.cos_dp = std::cos(dp);
      out.sin_dp = std::sin(dp);
      out.campanus_k = -std::tan(dp) * sky.sin_phi;
      break;
    case DirectionMethod::Topocentric:
      out.tan_ecliptic_dec = std::tan(out.ecliptic.dec);
      out.ecliptic_east = wrap(sky.ramc - out.ecliptic.ra) < 0.0;
      break;
  }
  return out;
}

// What a direction needs of one aspect point of its significator whatever the promissor.
struct SignificatorPart {
  double placidus_q = 0.0;         // mundane position, [0, 4)
  double equatorial_target = 0.0;
  double cos_c = 0.0, sin_c = 0.0;  // Campanus: the circle of position
  double campanus_r = 0.0, campanus_theta = 0.0;
  double tan_pole = 0.0;  // Topocentric: the pole and the point's oblique ascension under it
  double oblique_ascension = 0.0;
};

// `sig` is the point directed to (a body's own place for its conjunction), `ecliptic` the point
// of the ecliptic at the aspect's longitude.
SignificatorPart significator_part(const Sky& sky, Equatorial sig, Equatorial ecliptic, DirectionMethod method) {
  SignificatorPart out;
  const double phi = sky.phi;
  switch (method) {
    case DirectionMethod::Placidus:
      out.placidus_q = mod4(mundane::natal_mundane_position(sky.ramc, sig.ra, sig.dec, phi));
      break;
    case DirectionMethod::Equatorial: {
      const double ms = wrap(sky.ramc - sig.ra);
      const double q = mod4(2.0 * ms / PI + 1.0);
      out.equatorial_target = (q - 1.0) * PI / 2.0;
      break;
    }
    case DirectionMethod::Campanus: {
      const double ms = wrap(sky.ramc - sig.ra);
      const double sin_phi = sky.sin_phi, cos_phi = sky.cos_phi;
      double c = std::atan2(std::sin(sig.dec) * sin_phi + cos_phi * std::cos(sig.dec) * std::cos(ms),
                            -std::cos(sig.dec) * std::sin(ms));
      c = mod4(2.0 * c / PI) * PI / 2.0;
      out.cos_c = std::cos(c);
      out.sin_c = std::sin(c);
      out.campanus_r = std::sqrt((cos_phi * out.cos_c) * (cos_phi * out.cos_c) + out.sin_c * out.sin_c);
      out.campanus_theta = std::atan2(out.sin_c, cos_phi * out.cos_c);
      break;
    }
    case DirectionMethod::Topocentric: {
      // Both points on the ecliptic, even for a conjunction with a body.
      const double ms = wrap(sky.ramc - ecliptic.ra);
      double m = std::fabs(ms);
      if (m > HALF_PI) m = PI - m;  // distance from the nearer meridian
      const double pole = std::atan(std::tan(phi) * m / HALF_PI);
      out.tan_pole = std::tan(pole);
      const double ad_s = std::asin(std::clamp(std::tan(ecliptic.dec) * out.tan_pole, -1.0, 1.0));
      out.oblique_ascension = ms < 0.0 ? ecliptic.ra - ad_s : ecliptic.ra + ad_s;
      break;
    }
  }
  return out;
}

double placidus_target(double q, double ad) {
  const double dsa = HALF_PI + ad;
  const double nsa = HALF_PI - ad;
  if (q <= 2.0) return (q - 1.0) * dsa;
  if (q <= 3.0) return (q - 2.0) * nsa + dsa;
  return (q - 3.0) * nsa - PI;  // also NaN when the significator never rises or sets
}

double campanus_target(const Sky& sky, const PromissorPart& p, const SignificatorPart& s) {
  if (std::fabs(p.cos_dp) < 1e-15) return 0.0;
  if (s.campanus_r < 1e-15) return 0.0;
  const double k = p.campanus_k * s.cos_c / s.campanus_r;
  if (std::fabs(k) > 1.0) return NaN;
  const double h1 = s.campanus_theta + std::acos(k);
  const double h2 = s.campanus_theta - std::acos(k);
  const double sin_phi = sky.sin_phi, cos_phi = sky.cos_phi;
  // Which side of the circle of position: the candidate further along the significator's side.
  const auto side = [&](double h) {
    return (-p.cos_dp * std::sin(h)) * s.cos_c + (p.sin_dp * sin_phi + cos_phi * p.cos_dp * std::cos(h)) * s.sin_c;
  };
  return side(h2) > side(h1) ? h2 : h1;
}

// The arc, [0, 2π), that carries the promissor to the significator's point.
double arc_of(const Sky& sky, const PromissorPart& p, const SignificatorPart& s, DirectionMethod method) {
  switch (method) {
    case DirectionMethod::Placidus: return reduce(placidus_target(s.placidus_q, p.placidus_ad) - p.mp);
    case DirectionMethod::Equatorial: return reduce(s.equatorial_target - p.mp);
    case DirectionMethod::Campanus: return reduce(campanus_target(sky, p, s) - p.mp);
    case DirectionMethod::Topocentric: {
      const double ad_p = std::asin(std::clamp(p.tan_ecliptic_dec * s.tan_pole, -1.0, 1.0));
      const double oa_p = p.ecliptic_east ? p.ecliptic.ra - ad_p : p.ecliptic.ra + ad_p;
      return reduce(oa_p - s.oblique_ascension);
    }
  }
  return NaN;
}

// The zodiacal longitude of the chart angle that a non-body significator names.
double angle_longitude(const NatalChart& chart, Significator s) {
  if (s == Significator::Ascendant) return chart.ascendant.longitude;
  if (s == Significator::Midheaven) return chart.midheaven.longitude;
  if (s == Significator::Descendant) return chart.descendant.longitude;
  return chart.imum_coeli.longitude;
}

// The parts of each aspect point of a significator, +angle first; one point for a conjunction
// or an opposition, else two. `place` is the significator body's placement (none for an angle).
std::size_t significator_parts(const Sky& sky, const NatalChart& chart, const Placement* place, Significator s,
                               AspectKind aspect, DirectionMethod method, SignificatorPart* out) {
  const double lambda_s = reduce((place != nullptr ? place->longitude : angle_longitude(chart, s)) + sky.aya);
  const double angle = aspect::angle(aspect);
  const double both[2] = {angle, -angle};
  const std::size_t n = aspect == AspectKind::Conjunction || aspect == AspectKind::Opposition ? 1 : 2;
  for (std::size_t k = 0; k < n; ++k) {
    const double o = both[k];
    const Equatorial ecliptic = ecliptic_point(reduce(lambda_s + o * DEG_TO_RAD), sky.obliquity);
    Equatorial sig = ecliptic;
    if (o == 0.0 && place != nullptr) sig = {place->right_ascension, place->declination};
    out[k] = significator_part(sky, sig, ecliptic, method);
  }
  return n;
}

Direction direction(const Sky& sky, const PromissorPart& p, const SignificatorPart& s, Body promissor,
                    Significator significator, AspectKind aspect, DirectionMethod method, DirectionKey key) {
  Direction d;
  d.arc = arc_of(sky, p, s, method);
  d.age = d.arc * RAD_TO_DEG / rate(key);
  d.significator = significator;
  d.promissor = promissor;
  d.aspect = aspect;
  d.method = method;
  d.key = key;
  return d;
}

}  // namespace

std::optional<double> Significator::longitude_rad(const chart::NatalChart& chart) const {
  if (const auto b = as_body()) {
    const Placement* p = chart.placement(*b);
    if (p == nullptr) return std::nullopt;
    return p->longitude;
  }
  return angle_longitude(chart, *this);
}

std::optional<double> Significator::longitude_deg(const chart::NatalChart& chart) const {
  const auto rad = longitude_rad(chart);
  if (!rad) return std::nullopt;
  return *rad * RAD_TO_DEG;
}

std::string_view Significator::label() const {
  if (const auto b = as_body()) return chart::display_name(*b);
  if (*this == Ascendant) return "Ascendant";
  if (*this == Midheaven) return "Midheaven";
  if (*this == Descendant) return "Descendant";
  return "Imum Coeli";
}

DirectionResult direct_to_aspect_with_placement(const chart::NatalChart& chart, const chart::Placement& promissor,
                                                Significator significator, AspectKind aspect, DirectionMethod method,
                                                DirectionKey key) {
  const Sky sky(chart);
  const PromissorPart p = promissor_part(sky, promissor, method);
  if (p.circumpolar) return std::unexpected(AstrologyError::house_system_unavailable(kCircumpolar));

  const auto sig_body = significator.as_body();
  const Placement* sig_placement = nullptr;
  if (sig_body) {
    sig_placement = chart.placement(*sig_body);
    if (sig_placement == nullptr)
      return std::unexpected(AstrologyError::body_unavailable(
          "significator " + std::string(chart::display_name(*sig_body)) + " not in chart"));
  }
  SignificatorPart parts[2];
  const std::size_t n = significator_parts(sky, chart, sig_placement, significator, aspect, method, parts);
  std::vector<Direction> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k)
    out.push_back(direction(sky, p, parts[k], promissor.body, significator, aspect, method, key));
  return out;
}

DirectionResult direct_to_aspect(const chart::NatalChart& chart, Body promissor, Significator significator,
                                 AspectKind aspect, DirectionMethod method, DirectionKey key) {
  const Placement* p = chart.placement(promissor);
  if (p == nullptr)
    return std::unexpected(
        AstrologyError::body_unavailable(std::string(chart::display_name(promissor)) + " not in chart"));
  return direct_to_aspect_with_placement(chart, *p, significator, aspect, method, key);
}

std::expected<Direction, error::AstrologyError> direct(const chart::NatalChart& chart, Body promissor,
                                                       Significator significator, DirectionMethod method,
                                                       DirectionKey key) {
  auto list = BASE_TRY(direct_to_aspect(chart, promissor, significator, AspectKind::Conjunction, method, key));
  return list.front();
}

DirectionResult directions_to_angles(const chart::NatalChart& chart, Body promissor, DirectionMethod method,
                                     DirectionKey key) {
  std::vector<Direction> out;
  out.reserve(4);
  for (const Significator s :
       {Significator::Ascendant, Significator::Midheaven, Significator::Descendant, Significator::ImumCoeli}) {
    auto d = BASE_TRY(direct(chart, promissor, s, method, key));
    out.push_back(d);
  }
  return out;
}

namespace {

// Every placement directed to the four angles and to every other body under each aspect, in the
// complete list's order of generation; `keep` receives each direction.
template <class Keep>
void each_direction(const chart::NatalChart& chart, DirectionMethod method, DirectionKey key,
                    const std::vector<AspectKind>& aspects, Keep&& keep) {
  const std::size_t n = chart.placements.size();
  const std::size_t n_aspects = aspects.size();

  // Each side of every pair formed once: the promissors, then the aspect points of the four
  // angles and of every placement (two slots per aspect; the second unused for a conjunction or
  // an opposition).
  const Sky sky(chart);
  std::vector<PromissorPart> promissors;
  promissors.reserve(n);
  for (const Placement& p : chart.placements) promissors.push_back(promissor_part(sky, p, method));

  constexpr Significator kAngles[4] = {Significator::Ascendant, Significator::Midheaven, Significator::Descendant,
                                       Significator::ImumCoeli};
  const std::size_t stride = 2 * n_aspects;
  std::vector<SignificatorPart> parts((4 + n) * stride);
  std::vector<std::uint8_t> counts((4 + n) * n_aspects);
  const auto fill = [&](std::size_t row, const Placement* place, Significator s) {
    for (std::size_t a = 0; a < n_aspects; ++a)
      counts[row * n_aspects + a] = static_cast<std::uint8_t>(
          significator_parts(sky, chart, place, s, aspects[a], method, parts.data() + row * stride + 2 * a));
  };
  for (std::size_t i = 0; i < 4; ++i) fill(i, nullptr, kAngles[i]);
  // A body significator is the first placement of its body (the mirrored node directs to the node).
  std::vector<std::size_t> first(n);
  for (std::size_t j = 0; j < n; ++j) {
    first[j] = static_cast<std::size_t>(chart.placement(chart.placements[j].body) - chart.placements.data());
    if (first[j] == j) fill(4 + j, &chart.placements[j], Significator::body(chart.placements[j].body));
  }

  const auto emit = [&](std::size_t pi, std::size_t row, Significator s) {
    for (std::size_t a = 0; a < n_aspects; ++a) {
      const SignificatorPart* part = parts.data() + row * stride + 2 * a;
      for (std::size_t k = 0; k < counts[row * n_aspects + a]; ++k)
        keep(direction(sky, promissors[pi], part[k], chart.placements[pi].body, s, aspects[a], method, key));
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    if (promissors[i].circumpolar) continue;  // no direction of this promissor can be computed
    const Body body = chart.placements[i].body;
    for (std::size_t k = 0; k < 4; ++k) emit(i, k, kAngles[k]);
    for (std::size_t j = 0; j < n; ++j) {
      if (chart.placements[j].body == body) continue;
      emit(i, 4 + first[j], Significator::body(chart.placements[j].body));
    }
  }
}

}  // namespace

std::vector<Direction> all_directions_with_aspects(const chart::NatalChart& chart, DirectionMethod method,
                                                   DirectionKey key, const std::vector<AspectKind>& aspects,
                                                   double max_age) {
  const std::size_t n = chart.placements.size();
  std::vector<Direction> out;
  // A capacity hint only; capped so a long aspect list cannot ask for an absurd allocation.
  out.reserve(std::min<std::size_t>(2 * aspects.size() * n * (n + 4), std::size_t{1} << 16));
  each_direction(chart, method, key, aspects, [&](const Direction& d) {
    if (d.age >= 0.0 && d.age <= max_age) out.push_back(d);
  });
  std::stable_sort(out.begin(), out.end(), [](const Direction& a, const Direction& b) { return a.age < b.age; });
  return out;
}

std::vector<Direction> all_directions(const chart::NatalChart& chart, DirectionMethod method, DirectionKey key,
                                      double max_age) {
  return all_directions_with_aspects(chart, method, key, {AspectKind::Conjunction}, max_age);
}

std::vector<double> all_direction_ages(const chart::NatalChart& chart, DirectionMethod method, DirectionKey key,
                                       double max_age) {
  std::vector<double> out;
  out.reserve(chart.placements.size() * (chart.placements.size() + 4));
  each_direction(chart, method, key, {AspectKind::Conjunction}, [&](const Direction& d) {
    if (d.age >= 0.0 && d.age <= max_age) out.push_back(d.age);
  });
  return out;
}

double directed_longitude(double right_ascension, double declination, double years, bool converse, DirectionKey key,
                          double obliquity) {
  const double arc = years * rate(key) * DEG_TO_RAD;
  const double ra = reduce(converse ? right_ascension - arc : right_ascension + arc);
  const double se = std::sin(obliquity), ce = std::cos(obliquity);
  const double sd = std::sin(declination), cd = std::cos(declination);
  return reduce(std::atan2(se * sd + std::sin(ra) * ce * cd, std::cos(ra) * cd));
}

double oblique_ascension_under_pole(double ramc, double right_ascension, double declination, double pole) {
  const double ad = std::asin(std::clamp(std::tan(declination) * std::tan(pole), -1.0, 1.0));
  return wrap(ramc - right_ascension) < 0.0 ? right_ascension - ad : right_ascension + ad;
}

}  // namespace quorin_astrology::primary_direction
