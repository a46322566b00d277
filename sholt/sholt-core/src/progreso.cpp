/*
 * Tracks a transfer's progress and speed from timed byte counts, and formats byte counts,
 * durations and speeds as short text. Each call to Transferencia::muestrear records a sample and
 * trims the window to roughly the last three seconds. It then recomputes the speed from the
 * window's two ends. fraccion reads the counts that muestrear keeps.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "sholt_core/progreso.hpp"

namespace sholt_core::progreso {

void Transferencia::muestrear(std::uint64_t bytes, double t) {
  // Counts never go backwards: a smaller report keeps the earlier value, and a known total too
  // small to hold the count is raised to match.
  transferidos = std::max(transferidos, bytes);
  if (total && *total < transferidos) total = transferidos;
  muestras.emplace_back(t, transferidos);
  // Keep one sample at or before three seconds ago, and at most 256.
  while (muestras.size() >= 2 && muestras[0].first < t - 3.0 && muestras[1].first < t - 3.0) muestras.pop_front();
  while (muestras.size() > 256) muestras.pop_front();
  if (muestras.size() < 2) {
    velocidad.reset();
    return;
  }
  // Example: samples (0 s, 0), (1 s, 1000) and then (4.5 s, 5000). The first sample is dropped,
  // since both it and the 1 s sample are before 1.5 s. The speed is then 4000 / 3.5 ≈ 1143
  // bytes/s.
  double dt = muestras.back().first - muestras.front().first;
  if (!(dt > 0.0)) {  // NaN times give no speed either
    velocidad.reset();
    return;
  }
  std::uint64_t newest = muestras.back().second, oldest = muestras.front().second;
  double done = newest > oldest ? static_cast<double>(newest - oldest) : 0.0;
  velocidad = done / dt;
  // historial keeps the last 64 computed speeds; a sample that yields no speed adds nothing.
  historial.push_back(*velocidad);
  while (historial.size() > 64) historial.pop_front();
}

// Example: 250 of 1000 bytes gives 0.25, and a finished transfer gives 1 even when no total is
// known.
std::optional<float> Transferencia::fraccion() const {
  if (estado == EstadoTransferencia::Terminada) return 1.0f;
  if (!total) return std::nullopt;
  if (*total == 0) return 1.0f;
  return std::fmin(static_cast<float>(transferidos) / static_cast<float>(*total), 1.0f);
}

std::string fmt_bytes(std::uint64_t n) {
  const double v = static_cast<double>(n);
  // Units are decimal steps of 1000: 1536 gives "1.5 KB" and 2500000000 gives "2.50 GB".
  if (n < 1'000) return fmt::format("{} B", n);
  if (n < 1'000'000) return fmt::format("{:.1f} KB", v / 1e3);
  if (n < 1'000'000'000) return fmt::format("{:.1f} MB", v / 1e6);
  if (n < 1'000'000'000'000) return fmt::format("{:.2f} GB", v / 1e9);
  return fmt::format("{:.2f} TB", v / 1e12);
}

std::string fmt_duracion(double seconds) {
  // Half up; negative and NaN give 0, beyond the range saturates.
  double r = std::floor(seconds + 0.5);
  std::uint64_t s = std::isnan(r) || r < 0 ? 0 : base::saturating_cast<std::uint64_t>(r);
  // Example: 3725.4 s rounds to 3725, giving h = 1 and m = 2, shown as "1 h 2 min"; 59.5 s rounds
  // up to "1 min 0 s".
  std::uint64_t h = s / 3600, m = (s - 3600 * h) / 60, rest = s % 60;
  if (s >= 3600) return fmt::format("{} h {} min", h, m);
  if (s >= 60) return fmt::format("{} min {} s", m, rest);
  return fmt::format("{} s", rest);
}

std::string fmt_velocidad(double bytes_per_s) {
  // Negative and NaN speeds show as "0 B/s"; 1500.0 gives "1.5 KB/s".
  double v = std::isnan(bytes_per_s) || bytes_per_s < 0 ? 0.0 : bytes_per_s;
  return fmt_bytes(base::saturating_cast<std::uint64_t>(v)) + "/s";
}

}  // namespace sholt_core::progreso
