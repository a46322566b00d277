#include "glimra_widget_text_input/rico.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace glimra_widget_text_input::rico {

namespace {

constexpr double kUmbralPx = 0.5;    // closer than this counts as arrived
constexpr double kPasoMaximo = 0.5;  // share of the remaining distance one step may cover
constexpr std::uint64_t kMaxLineas = 200;

Persecucion llegada(Punto target) { return {target, false}; }

}  // namespace

bool CaretEstilo::visible_en(std::uint64_t now_ms, std::uint64_t activity_ms) const {
  if (!blink) return true;
  const std::uint64_t elapsed = now_ms > activity_ms ? now_ms - activity_ms : 0;
  if (elapsed < blink_delay_ms) return true;  // lit while the user types
  const std::uint64_t phase = (elapsed - blink_delay_ms) / std::max<std::uint64_t>(blink_period_ms, 1);
  return phase % 2 == 0;
}

Persecucion perseguir(Punto target, Punto current, bool animating, float dt_ms, const CaretEstilo& style, bool snap) {
  const double dx = std::abs(target.first - current.first);
  const double dy = std::abs(target.second - current.second);
  // Another row, a tiny nudge at rest, or no glide at all: the caret jumps.
  if (snap || (!animating && dx < kUmbralPx) || dy > kUmbralPx || !style.glide) return llegada(target);
  const double k = std::min(dx / std::max(static_cast<double>(style.glide_distance), 1.0), 1.0);
  const double tau = style.glide_tau_near + (style.glide_tau_far - style.glide_tau_near) * k;
  const double u = std::exp(-static_cast<double>(dt_ms) / std::max(tau, 1.0));
  // A long frame must not overshoot; NaN (a broken clock) falls back to the largest step.
  const double step = std::isnan(u) ? kPasoMaximo : std::min(1 - u, kPasoMaximo);
  const Punto pos{current.first + (target.first - current.first) * step,
                  current.second + (target.second - current.second) * step};
  if (std::abs(target.first - pos.first) < kUmbralPx && std::abs(target.second - pos.second) < kUmbralPx)
    return llegada(target);
  return {pos, true};
}

void RegistroJitter::avisar(float previous, float current) {
  if (previous <= 1 || std::abs(previous - current) < 1) return;
  const std::uint64_t n = reports_.fetch_add(1);
  if (n >= kMaxLineas) return;  // counted, not written
  // Not following a link keeps a file planted in a shared folder from redirecting the appends.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = fmt::format("#{} ancho {:.1f} -> {:.1f}\n", n, previous, current);
  // One write per line, so reports from several threads interleave by whole lines at worst.
  [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

void avisar_ancho_inestable(float previous, float current) {
  static RegistroJitter log("/tmp/glimra-input-jitter.log");
  log.avisar(previous, current);
}

}  // namespace glimra_widget_text_input::rico
