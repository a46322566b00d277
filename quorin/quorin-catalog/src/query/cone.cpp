#include "quorin_catalog/cone.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "healpix_pixel.hpp"

namespace quorin_catalog::query::cone {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kToRad = kPi / 180.0;
constexpr double kToDeg = 180.0 / kPi;

// Approximate pixel size at order 0, in degrees.
constexpr double kPixelSizeOrder0 = 58.6;

// Indices up to this many pixels keep the candidates in a bit set; deeper ones in a tree set.
// Both hand the pixels out in ascending order, so the results do not depend on the choice.
constexpr std::uint64_t kBitmapMaxPixels = std::uint64_t{1} << 22;

class PixelSet {
 public:
  explicit PixelSet(std::uint64_t npix) {
    if (npix <= kBitmapMaxPixels) words_.assign(static_cast<std::size_t>((npix + 63) / 64), 0);
    bitmap_ = npix <= kBitmapMaxPixels;
  }
  void insert(std::uint64_t p) {
    if (!bitmap_) {
      tree_.insert(p);
    } else if (p / 64 < words_.size()) {
      words_[static_cast<std::size_t>(p / 64)] |= std::uint64_t{1} << (p % 64);
    }
    // A pixel past the index (only from an ra outside 0..360) has no records anyway.
  }
  template <class F>
  void for_each(F&& f) const {
    if (!bitmap_) {
      for (std::uint64_t p : tree_) f(p);
      return;
    }
    for (std::size_t w = 0; w < words_.size(); ++w) {
      for (std::uint64_t bits = words_[w]; bits != 0; bits &= bits - 1)
        f(std::uint64_t{w} * 64 + static_cast<std::uint64_t>(std::countr_zero(bits)));
    }
  }

 private:
  bool bitmap_ = true;
  std::vector<std::uint64_t> words_;
  std::set<std::uint64_t> tree_;
};

// ((a mod 360) + 360) mod 360, bit for bit; the samples (−180..540 for a centre in 0..360) need no fmod.
double wrap360(double a) {
  if (!(a > -360.0 && a < 720.0)) return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
  const double r = (a >= 360.0 ? a - 360.0 : a) + 360.0;  // both steps exact but the sum
  return r >= 720.0 ? r - 720.0 : r >= 360.0 ? r - 360.0 : r;
}

// Degrees added to a row's exact half-width: far above the rounding of Vincenty's formula and of
// acos near ±1, far below a pixel.
constexpr double kHalfWidthSlack = 1e-4;

// Vincenty's formula with the sines and cosines of both declinations already taken: the
// sampling loop reuses them along a whole row, with the same result as computing them anew.
double vincenty_deg(double sd, double cd, double sc, double cc, double dra_deg) {
  const double dra = dra_deg * kToRad;
  const double sa = std::sin(dra), ca = std::cos(dra);
  const double a = cc * sd - sc * cd * ca;
  const double b = cd * sa;
  return std::atan2(std::sqrt(a * a + b * b), sc * sd + cc * cd * ca) * kToDeg;
}

// Half the right-ascension span, in degrees, of the declination circle with sine sd and cosine
// cd that lies within `reach` degrees of the centre; 180 when the whole circle does, 0 when none.
double half_width(double reach, double sd, double cd, double sc, double cc) {
  if (!(reach < 180.0)) return 180.0;
  const double denom = cc * cd;
  if (!(denom > 1e-12)) return 180.0;  // the centre or the circle at a pole
  const double x = (std::cos(reach * kToRad) - sc * sd) / denom;
  if (x <= -1.0) return 180.0;
  if (!(x < 1.0)) return 0.0;
  return std::acos(x) * kToDeg;
}

}  // namespace

double separation_deg(double ra1_deg, double dec1_deg, double ra2_deg, double dec2_deg) {
  const double d1 = dec1_deg * kToRad, dc = dec2_deg * kToRad;
  return vincenty_deg(std::sin(d1), std::cos(d1), std::sin(dc), std::cos(dc), ra1_deg - ra2_deg);
}

std::vector<ConeHit> cone_search(const Catalog& catalog, const ConeQuery& q) {
  if (q.max_results == std::size_t{0}) return {};
  const std::uint32_t order = catalog.header().order;
  const double s = kPixelSizeOrder0 / std::ldexp(1.0, static_cast<int>(order));
  const double half = s / 2.0;

  // 1. Candidate pixels from points sampled over the cone widened by one pixel.
  PixelSet candidates(catalog.npix());
  const double dec_lo = std::fmax(q.dec_deg - q.radius_deg - s, -90.0);
  const double dec_hi = std::fmin(q.dec_deg + q.radius_deg + s, 90.0);
  const double reach = q.radius_deg + s;
  const double sc = std::sin(q.dec_deg * kToRad), cc = std::cos(q.dec_deg * kToRad);
  for (double dec = dec_lo; dec <= dec_hi; dec += half) {
    const double z = std::sin(dec * kToRad), cd = std::cos(dec * kToRad);
    const double c = std::fmax(cd, 0.01);
    double w = std::fabs(dec) > 89.0 ? 180.0 : std::fmin(q.radius_deg / c, 180.0);
    // radius / cos δ is the cone's half-width only for a centre on the equator; away from it the
    // widened cone can reach much further round a declination circle (all of it around a pole).
    // Sampling the true half-width too keeps every pixel of such a cone.
    const double hw = half_width(reach, z, cd, sc, cc);
    w = std::fmax(w, hw);
    // A sample passes the separation test exactly when it lies within hw of the centre's right
    // ascension; testing that bound (widened well past rounding) instead of the separation keeps
    // every pixel a sample would add, at the cost of at most a few more at the rim. Extra pixels
    // only bring records that then fail the star test, so the hits are the same.
    const double bound = hw + kHalfWidthSlack;
    const double step = half / c;
    healpix::detail::RowPixels row(order, z);
    for (double ra = q.ra_deg - w; ra <= q.ra_deg + w; ra += step) {
      if (std::fabs(ra - q.ra_deg) <= bound) candidates.insert(row.pixel(wrap360(ra)));
      if (ra + step == ra) break;  // a centre too large for the step to move the sample
    }
  }

  // 2. The stars of those pixels inside the cone, kept as small entries pointing at their
  // records until the cut is known.
  const double years = q.epoch ? ((q.epoch->first - J2016_JD) + q.epoch->second) / 365.25 : 0.0;
  auto position = [&](const StarRecord& star) {
    if (!q.epoch) return std::pair{star.ra_deg, star.dec_deg};
    return std::pair{star.ra_deg + star.pm_ra_mas_yr * years / 3'600'000.0 / std::cos(star.dec_deg * kToRad),
                     star.dec_deg + star.pm_dec_mas_yr * years / 3'600'000.0};
  };
  struct Found {
    double separation;
    const std::byte* record;
  };
  std::vector<Found> found;
  candidates.for_each([&](std::uint64_t pixel) {
    const auto records = catalog.stars_in_pixel(pixel);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const StarRecord star = records[i];
      if (q.mag_limit && !(static_cast<double>(star.mag) <= *q.mag_limit)) continue;
      const auto [ra, dec] = position(star);
      const double d = dec * kToRad;
      const double sep = vincenty_deg(std::sin(d), std::cos(d), sc, cc, ra - q.ra_deg);
      if (sep <= q.radius_deg) found.push_back({sep, records.bytes().data() + i * catalog::RECORD_BYTES});
    }
  });

  // 3. Nearest first, ties in the order found; 4. the cut.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.separation < b.separation; });
  if (q.max_results && found.size() > *q.max_results) found.resize(*q.max_results);
  std::vector<ConeHit> hits(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    ConeHit& h = hits[i];
    std::memcpy(&h.star, found[i].record, catalog::RECORD_BYTES);
    std::tie(h.ra_deg, h.dec_deg) = position(h.star);  // the same bits as in the test above
    h.separation_deg = found[i].separation;
  }
  return hits;
}

std::vector<ConeHit> cone_search_at_epoch(const Catalog& catalog, double ra_deg, double dec_deg, double radius_deg,
                                          double epoch1, double epoch2) {
  return cone_search(catalog,
                     ConeQuery{ra_deg, dec_deg, radius_deg, std::nullopt, std::nullopt, std::pair{epoch1, epoch2}});
}

}  // namespace quorin_catalog::query::cone
