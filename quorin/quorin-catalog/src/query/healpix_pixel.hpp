#pragma once
// The pixel arithmetic, inline so the cone search's sampling loop can use it without a call.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numeric.hpp"
#include "quorin_catalog/catalog.hpp"

namespace quorin_catalog::query::healpix::detail {

inline constexpr double kPi = 3.14159265358979323846;

// Bit i of v goes to bit 2i.
inline std::uint64_t spread_bits(std::uint64_t v) {
  v &= 0x00000000ffffffffULL;
  v = (v | (v << 16)) & 0x0000ffff0000ffffULL;
  v = (v | (v << 8)) & 0x00ff00ff00ff00ffULL;
  v = (v | (v << 4)) & 0x0f0f0f0f0f0f0f0fULL;
  v = (v | (v << 2)) & 0x3333333333333333ULL;
  v = (v | (v << 1)) & 0x5555555555555555ULL;
  return v;
}

// Float to integer, cut toward zero; out-of-range and NaN input stays defined.
inline std::int64_t cut(double v) { return base::saturating_cast<std::int64_t>(v); }

// The pixels along one declination (z = sin dec): what depends on z alone is worked out once,
// and a point whose edge-line indices equal the previous point's reuses its pixel. `pixel` is
// the whole computation; ang2pix_nest goes through it too, so both give the same bits.
class RowPixels {
 public:
  RowPixels(std::uint32_t order, double z) : order_(std::min(order, catalog::MAX_ORDER)), z_(z) {
    nside_ = std::int64_t{1} << order_;
    ns_ = static_cast<double>(nside_);
    polar_ = !(std::fabs(z) <= 2.0 / 3.0);
    t2_ = 0.75 * ns_ * z;
    t_ = ns_ * std::sqrt(3.0 * (1.0 - std::fabs(z)));
  }

  [[gnu::always_inline]] std::uint64_t pixel(double ra_deg) {
    double phi = ra_deg * (kPi / 180.0);
    if (phi < 0.0) phi += 2.0 * kPi;
    const double tt = phi / (kPi / 2.0);
    std::int64_t jp = 0, jm = 0, ntt = 0;
    if (!polar_) {
      const double t1 = ns_ * (0.5 + tt);
      jp = cut(t1 - t2_);
      jm = cut(t1 + t2_);
    } else {
      ntt = cut(tt);
      if (ntt >= 4) ntt = 3;
      const double tp = tt - static_cast<double>(ntt);
      jp = std::min(cut(tp * t_), nside_ - 1);
      jm = std::min(cut((1.0 - tp) * t_), nside_ - 1);
    }
    if (!fresh_ && jp == last_jp_ && jm == last_jm_ && ntt == last_ntt_) return last_;
    fresh_ = false;
    last_jp_ = jp, last_jm_ = jm, last_ntt_ = ntt;
    return last_ = assemble(jp, jm, ntt);
  }

 private:
  std::uint64_t assemble(std::int64_t jp, std::int64_t jm, std::int64_t ntt) const {
    const std::int64_t nside = nside_;
    std::int64_t face = 0, x = 0, y = 0;
    if (!polar_) {
      // Shifts for the usual non-negative indices (a division per point costs more than the rest).
      const std::int64_t ifp = jp >= 0 ? jp >> order_ : jp / nside;
      const std::int64_t ifm = jm >= 0 ? jm >> order_ : jm / nside;
      face = ifp == ifm ? (ifp | 4) : (ifp < ifm ? ifp : ifm + 8);
      x = jm & (nside - 1);
      y = nside - 1 - (jp & (nside - 1));
    } else if (z_ > 0.0) {
      face = ntt;
      x = nside - 1 - jm;
      y = nside - 1 - jp;
    } else {
      face = ntt + 8;
      x = jp;
      y = jm;
    }
    const auto n = static_cast<std::uint64_t>(nside);
    return static_cast<std::uint64_t>(face) * n * n + spread_bits(static_cast<std::uint64_t>(x) & (n - 1)) +
           (spread_bits(static_cast<std::uint64_t>(y) & (n - 1)) << 1);
  }

  std::uint32_t order_;
  double z_;
  std::int64_t nside_ = 1;
  double ns_ = 1, t2_ = 0, t_ = 0;
  bool polar_ = false;
  bool fresh_ = true;
  std::int64_t last_jp_ = 0, last_jm_ = 0, last_ntt_ = 0;
  std::uint64_t last_ = 0;
};

inline std::uint64_t pixel_z(std::uint32_t order, double ra_deg, double z) { return RowPixels(order, z).pixel(ra_deg); }

}  // namespace quorin_catalog::query::healpix::detail
