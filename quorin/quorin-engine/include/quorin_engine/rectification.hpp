#pragma once
// Birth-time rectification: the birth time is swept around the stored one, first by whole minutes
// and then by seconds around the best minute, and each candidate chart is scored by how close its
// topocentric primary directions fall to the ages of known life events (lower is better).
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_engine/error.hpp"
#include "quorin_model/chart.hpp"

namespace quorin_engine::rectify {

struct Rectificacion {
  // The coarse sweep: (offset in seconds, score) per whole minute of the window, increasing.
  std::vector<std::pair<std::int64_t, float>> perfil;
  std::int64_t mejor_offset_s = 0;  // from the fine sweep
  float mejor_puntaje = 0.0f;
  friend bool operator==(const Rectificacion&, const Rectificacion&) = default;
};

// Offsets from, from + step, … up to `to` (seconds, both ends included when on the grid); each
// candidate is a full natal chart scored by its conjunction directions up to age 100. A step of
// zero or less is refused.
std::expected<std::vector<std::pair<std::int64_t, float>>, EngineError> barrer(const quorin_model::Chart& chart,
                                                                               const std::vector<double>& event_ages,
                                                                               bool naibod, std::int64_t from,
                                                                               std::int64_t to, std::int64_t step);

// Window in minutes (below 2 counts as 1); the key is Ptolemy only for exactly "ptolemy".
std::expected<Rectificacion, EngineError> rectificar(const quorin_model::Chart& chart,
                                                     const std::vector<double>& event_ages, std::int64_t window,
                                                     std::string_view key);

}  // namespace quorin_engine::rectify

namespace quorin_engine {

// One topocentric primary direction as text, for the rectification panel.
struct DireccionAgnostica {
  std::string promisor;      // body key
  std::string significador;  // body key, or "asc", "mc", "desc", "ic"
  std::string aspecto;       // "conjunction", …, "semi-sextile", "bi-quintile", "septile"
  double arco = 0.0;         // degrees
  double edad = 0.0;         // years
  friend bool operator==(const DireccionAgnostica&, const DireccionAgnostica&) = default;
};

std::expected<rectify::Rectificacion, EngineError> rectificar(const quorin_model::Chart& chart,
                                                              const std::vector<double>& event_ages,
                                                              std::int64_t window, std::string_view key);

// The chart's topocentric conjunction directions (Naibod key) up to `max_age`, youngest first.
std::expected<std::vector<DireccionAgnostica>, EngineError> direcciones_topocentricas(const quorin_model::Chart& chart,
                                                                                      double max_age);

}  // namespace quorin_engine
