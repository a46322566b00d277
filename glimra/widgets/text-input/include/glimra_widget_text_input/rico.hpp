#pragma once

// Pieces for a richer text field: caret blink timing, a caret that glides after its logical
// position, and a diagnostic log of measured widths that jump.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace glimra_widget_text_input::rico {

struct CaretEstilo {
  std::uint64_t blink_delay_ms = 500;   // visible this long after the last activity
  std::uint64_t blink_period_ms = 500;  // one visible or hidden phase; 0 counts as 1
  float glide_tau_far = 90;             // ms, for long moves
  float glide_distance = 120;           // px from which a move counts as long; below 1 counts as 1
  float glide_tau_near = 35;            // ms, for very short moves
  bool blink = true;
  bool glide = true;

  bool visible_en(std::uint64_t now_ms, std::uint64_t activity_ms) const;
};

using Punto = std::pair<double, double>;

struct Persecucion {
  Punto pos;               // where to paint the caret
  bool animating = false;  // still short of the target
  friend bool operator==(const Persecucion&, const Persecucion&) = default;
};

// One step of the painted caret towards its target; never more than half the remaining distance.
Persecucion perseguir(Punto target, Punto current, bool animating, float dt_ms, const CaretEstilo& style, bool snap);

// Appends "#n ancho a -> b" lines for width jumps of a pixel or more, at most 200 per log.
class RegistroJitter {
 public:
  explicit RegistroJitter(std::string path) : path_(std::move(path)) {}
  void avisar(float previous, float current);

 private:
  std::string path_;
  std::atomic<std::uint64_t> reports_{0};
};

// The process-wide log, "/tmp/glimra-input-jitter.log".
void avisar_ancho_inestable(float previous, float current);

}  // namespace glimra_widget_text_input::rico
