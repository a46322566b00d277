#pragma once
// Transfer progress: speed over a sliding window of samples, and the texts for sizes,
// durations and speeds.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

namespace sholt_core::progreso {

enum class EstadoTransferencia : std::uint8_t { Pendiente, EnCurso, Terminada, Fallida, Cancelada };

struct Transferencia {
  std::optional<std::uint64_t> total;  // bytes; none while unknown
  std::optional<double> velocidad;     // bytes per second; none until measurable
  std::deque<std::pair<double, std::uint64_t>> muestras;  // (seconds, bytes done), at most 256
  std::deque<double> historial;                           // measured speeds, at most 64
  std::uint64_t transferidos = 0;                         // never decreases
  EstadoTransferencia estado = EstadoTransferencia::Pendiente;

  // `bytes` done at time `t` (seconds).
  void muestrear(std::uint64_t bytes, double t);
  std::optional<float> fraccion() const;

  friend bool operator==(const Transferencia&, const Transferencia&) = default;
};

std::string fmt_bytes(std::uint64_t n);         // "999 B", "1.0 KB", "1.5 MB", "2.00 GB"
std::string fmt_duracion(double seconds);       // "59 min 59 s", "1 h 0 min"
std::string fmt_velocidad(double bytes_per_s);  // "1.5 KB/s"

}  // namespace sholt_core::progreso
