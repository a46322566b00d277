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

inline std::uint64_t pixel_z(std::uint32_t order, double ra_deg, double z) {
  order = std::min(order, catalog::MAX_ORDER);
  const std::int64_t nside = std::int64_t{1} << order;
  const double ns = static_cast<double>(nside);
  double phi = ra_deg * (kPi / 180.0);
  if (phi < 0.0) phi += 2.0 * kPi;
  const double tt = phi / (kPi / 2.0);
  const double za = std::fabs(z);

  std::int64_t face = 0, x = 0, y = 0;
  if (za <= 2.0 / 3.0) {
    const double t1 = ns * (0.5 + tt);
    const double t2 = 0.75 * ns * z;
    const std::int64_t jp = cut(t1 - t2);
    const std::int64_t jm = cut(t1 + t2);
    // Shifts for the usual non-negative indices (a division per sample is most of the cost).
    const std::int64_t ifp = jp >= 0 ? jp >> order : jp / nside;
    const std::int64_t ifm = jm >= 0 ? jm >> order : jm / nside;
    face = ifp == ifm ? (ifp | 4) : (ifp < ifm ? ifp : ifm + 8);
    x = jm & (nside - 1);
    y = nside - 1 - (jp & (nside - 1));
  } else {
    std::int64_t ntt = cut(tt);
    if (ntt >= 4) ntt = 3;
    const double tp = tt - static_cast<double>(ntt);
    const double t = ns * std::sqrt(3.0 * (1.0 - za));
    const std::int64_t jp = std::min(cut(tp * t), nside - 1);
    const std::int64_t jm = std::min(cut((1.0 - tp) * t), nside - 1);
    if (z > 0.0) {
      face = ntt;
      x = nside - 1 - jm;
      y = nside - 1 - jp;
    } else {
      face = ntt + 8;
      x = jp;
      y = jm;
    }
  }
  const auto n = static_cast<std::uint64_t>(nside);
  return static_cast<std::uint64_t>(face) * n * n + spread_bits(static_cast<std::uint64_t>(x) & (n - 1)) +
         (spread_bits(static_cast<std::uint64_t>(y) & (n - 1)) << 1);
}

}  // namespace quorin_catalog::query::healpix::detail
