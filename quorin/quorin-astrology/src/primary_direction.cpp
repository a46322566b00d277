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

using quorin_core::RAD_TO_DEG;
using quorin_core::DEG_TO_RAD;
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

double placidus_target(const NatalChart& chart, Equatorial sig, double promissor_dec, double phi) {
  const double q = mod4(mundane::natal_mundane_position(chart.ramc, sig.ra, sig.dec, phi));
  const double ad = std::asin(std::tan(promissor_dec) * std::tan(phi));
  const double dsa = HALF_PI + ad;
  const double nsa = HALF_PI - ad;
  if (q <= 2.0) return (q - 1.0) * dsa;
  if (q <= 3.0) return (q - 2.0) * nsa + dsa;
  return (q - 3.0) * nsa - PI;  // also NaN when the significator never rises or sets
}

double equatorial_target(const NatalChart& chart, Equatorial sig) {
  const double ms = wrap(chart.ramc - sig.ra);
  const double q = mod4(2.0 * ms / PI + 1.0);
  return (q - 1.0) * PI / 2.0;
}

double campanus_target(const NatalChart& chart, Equatorial sig, double promissor_dec, double phi) {
  const double ms = wrap(chart.ramc - sig.ra);
  const double sin_phi = std::sin(phi), cos_phi = std::cos(phi);
  double c = std::atan2(std::sin(sig.dec) * sin_phi + cos_phi * std::cos(sig.dec) * std::cos(ms),
                        -std::cos(sig.dec) * std::sin(ms));
  c = mod4(2.0 * c / PI) * PI / 2.0;

  const double cos_dp = std::cos(promissor_dec), sin_dp = std::sin(promissor_dec);
  if (std::fabs(cos_dp) < 1e-15) return 0.0;
  const double cos_c = std::cos(c), sin_c = std::sin(c);
  const double r = std::sqrt((cos_phi * cos_c) * (cos_phi * cos_c) + sin_c * sin_c);
  if (r < 1e-15) return 0.0;
  const double k = -std::tan(promissor_dec) * sin_phi * cos_c / r;
  if (std::fabs(k) > 1.0) return NaN;
  const double theta = std::atan2(sin_c, cos_phi * cos_c);
  const double h1 = theta + std::acos(k);
  const double h2 = theta - std::acos(k);
  // Which side of the circle of position: the candidate further along the significator's side.
  const auto side = [&](double h) {
    return (-cos_dp * std::sin(h)) * cos_c + (sin_dp * sin_phi + cos_phi * cos_dp * std::cos(h)) * sin_c;
  };
  return side(h2) > side(h1) ? h2 : h1;
}

double topocentric_target(const NatalChart& chart, Equatorial sig, Equatorial promissor_point, double phi) {
  const double ms = wrap(chart.ramc - sig.ra);
  double m = std::fabs(ms);
  if (m > HALF_PI) m = PI - m;  // distance from the nearer meridian
  const double pole = std::atan(std::tan(phi) * m / HALF_PI);
  const double ad_s = std::asin(std::clamp(std::tan(sig.dec) * std::tan(pole), -1.0, 1.0));
  const double ad_p = std::asin(std::clamp(std::tan(promissor_point.dec) * std::tan(pole), -1.0, 1.0));
  const double oa_s = ms < 0.0 ? sig.ra - ad_s : sig.ra + ad_s;
  const double oa_p = wrap(chart.ramc - promissor_point.ra) < 0.0 ? promissor_point.ra - ad_p
                                                                   : promissor_point.ra + ad_p;
  return oa_p - oa_s;
}

// The zodiacal longitude of the chart angle that a non-body significator names.
double angle_longitude(const NatalChart& chart, Significator s) {
  if (s == Significator::Ascendant) return chart.ascendant.longitude;
  if (s == Significator::Midheaven) return chart.midheaven.longitude;
  if (s == Significator::Descendant) return chart.descendant.longitude;
  return chart.imum_coeli.longitude;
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
                                                Significator significator, AspectKind aspect,
                                                DirectionMethod method, DirectionKey key) {
  const double phi = chart.birth.location.latitude();
  const double eps = chart.obliquity;
  const double ramc = chart.ramc;
  const double aya = chart.ayanamsha;
  const double dp = promissor.declination;

  if (method == DirectionMethod::Placidus && std::fabs(std::tan(dp) * std::tan(phi)) > 1.0)
    return std::unexpected(AstrologyError::house_system_unavailable(kCircumpolar));

  const double mp = wrap(ramc - promissor.right_ascension);
  const Obliquity obliquity(eps);
  const Equatorial promissor_point = ecliptic_point(reduce(promissor.longitude + aya), obliquity);

  const auto sig_body = significator.as_body();
  const Placement* sig_placement = nullptr;
  double lambda_s = 0.0;
  if (sig_body) {
    sig_placement = chart.placement(*sig_body);
    if (sig_placement == nullptr)
      return std::unexpected(AstrologyError::body_unavailable("significator " +
                                                              std::string(chart::display_name(*sig_body)) +
                                                              " not in chart"));
    lambda_s = reduce(sig_placement->longitude + aya);
  } else {
    lambda_s = reduce(angle_longitude(chart, significator) + aya);
  }

  const double angle = aspect::angle(aspect);
  // One offset for the conjunction and the opposition, both sides for the other aspects; kept on
  // the stack, since a sweep asks for thousands of directions.
  const double both[2] = {angle, -angle};
  const std::size_t n_offsets = aspect == AspectKind::Conjunction || aspect == AspectKind::Opposition ? 1 : 2;
  std::vector<Direction> out;
  out.reserve(n_offsets);
  const double r = rate(key);

  for (std::size_t k = 0; k < n_offsets; ++k) {
    const double o = both[k];
    const Equatorial ecliptic = ecliptic_point(reduce(lambda_s + o * DEG_TO_RAD), obliquity);
    Equatorial sig = ecliptic;
    if (o == 0.0 && sig_placement != nullptr) sig = {sig_placement->right_ascension, sig_placement->declination};

    double arc = 0.0;
    switch (method) {
      case DirectionMethod::Placidus:
        arc = reduce(placidus_target(chart, sig, dp, phi) - mp);
        break;
      case DirectionMethod::Equatorial:
        arc = reduce(equatorial_target(chart, sig) - mp);
        break;
      case DirectionMethod::Campanus:
        arc = reduce(campanus_target(chart, sig, dp, phi) - mp);
        break;
      case DirectionMethod::Topocentric:
        // Both points on the ecliptic, even for a conjunction with a body.
        arc = reduce(topocentric_target(chart, ecliptic, promissor_point, phi));
        break;
    }
    Direction d;
    d.arc = arc;
    d.age = arc * RAD_TO_DEG / r;
    d.significator = significator;
    d.promissor = promissor.body;
    d.aspect = aspect;
    d.method = method;
    d.key = key;
    out.push_back(d);
  }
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

std::vector<Direction> all_directions_with_aspects(const chart::NatalChart& chart, DirectionMethod method,
                                                   DirectionKey key, const std::vector<AspectKind>& aspects,
                                                   double max_age) {
  const std::size_t n = chart.placements.size();
  std::vector<Direction> out;
  // A capacity hint only; capped so a long aspect list cannot ask for an absurd allocation.
  out.reserve(std::min<std::size_t>(2 * aspects.size() * n * (n + 4), std::size_t{1} << 16));

  const auto keep = [&](DirectionResult list) {
    if (!list) return;
    for (const Direction& d : *list)
      if (d.age >= 0.0 && d.age <= max_age) out.push_back(d);
  };
  for (const Placement& p : chart.placements) {
    for (const Significator s :
         {Significator::Ascendant, Significator::Midheaven, Significator::Descendant, Significator::ImumCoeli})
      for (const AspectKind a : aspects) keep(direct_to_aspect_with_placement(chart, p, s, a, method, key));
    for (const Placement& q : chart.placements) {
      if (q.body == p.body) continue;
      for (const AspectKind a : aspects)
        keep(direct_to_aspect_with_placement(chart, p, Significator::body(q.body), a, method, key));
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Direction& a, const Direction& b) { return a.age < b.age; });
  return out;
}

std::vector<Direction> all_directions(const chart::NatalChart& chart, DirectionMethod method, DirectionKey key,
                                      double max_age) {
  return all_directions_with_aspects(chart, method, key, {AspectKind::Conjunction}, max_age);
}

double directed_longitude(double right_ascension, double declination, double years, bool converse,
                          DirectionKey key, double obliquity) {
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
