/*
 * Times UI callbacks against a threshold in milliseconds and reports the slow ones as text lines.
 * TimedCall reads the clock when built and again in `finish`, and does no timing when the
 * threshold is zero or less. Both thresholds come from environment variables, read once per
 * process, and fall back to built-in values. A per-thread Vigia keeps, for each site or view name,
 * how many calls were slow and the worst time. It reports a line on the first slow call and on
 * each new worst, so repeats that are not worse stay quiet. The first slow main `view()` is
 * reported as a cold start and is not counted.
 */
#include "glimra_ui/eventloop/vigia.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cstdlib>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"

namespace glimra_ui::eventloop::vigia {

// A null, empty, non-UTF-8 or unparseable value gives the fallback. A parsed value of zero or less
// turns the timing off.
double threshold_from(const char* value, double fallback) {
  if (value == nullptr) return fallback;
  const std::string_view v(value);
  if (v.empty() || !base::is_valid_utf8(v)) return fallback;
  return base::parse_f64(v).value_or(fallback);
}

// Static, so the environment is read once per process.
double umbral_ms() {
  static const double u = threshold_from(std::getenv("GLIMRA_UI_SLOW_MS"), kUpdateThreshold);
  return u;
}

double umbral_view_ms() {
  static const double u = threshold_from(std::getenv("GLIMRA_UI_SLOW_VIEW_MS"), kViewThreshold);
  return u;
}

// Keeps what follows the last "glimra-ui/". For example, ".../glimra/glimra-ui/src/a.cpp" becomes
// "src/a.cpp"; a path without the marker is returned whole.
std::string_view nombre_corto(std::string_view path) {
  constexpr std::string_view kMarker = "glimra-ui/";
  const auto at = path.rfind(kMarker);
  return at == std::string_view::npos ? path : path.substr(at + kMarker.size());
}

std::string site(const std::source_location& loc) {
  return fmt::format("{}:{}", nombre_corto(loc.file_name()), loc.line());
}

// Splits the span into whole seconds and a nanosecond remainder before converting to milliseconds.
// For example, 1.5 s gives (1 + 0.5) × 1000 = 1500.
double ms_between(TimePoint from, TimePoint to) {
  const auto d = to - from;
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d - s);
  return (static_cast<double>(s.count()) + static_cast<double>(ns.count()) / 1e9) * 1000.0;
}

namespace {

std::string ms0(double v) { return base::fixed_f64(v, 0); }
std::string ms1(double v) { return base::fixed_f64(v, 1); }
// Elapsed time is clamped to at least 1e-9 so a zero time does not divide by zero. For example, 20
// ms gives 50 fps.
std::string fps(double elapsed) { return base::fixed_f64(1000.0 / std::max(elapsed, 1e-9), 0); }

}  // namespace

// Returns the record only for a slow call that is the first at its site or a new worst. For
// example, slow calls of 120, 90 and 150 ms return the record on the first (times 1) and the third
// (times 3), while the second is only counted.
const Vigia::Record* Vigia::count_call(std::string_view site, double elapsed, double threshold) {
  // A NaN threshold compares false both ways: timed, never reported.
  if (threshold <= 0.0 || !(elapsed >= threshold)) return nullptr;
  auto it = sites_.find(std::string(site));
  if (it == sites_.end()) it = sites_.emplace(std::string(site), Record{}).first;
  Record& r = it->second;
  ++r.times;
  if (r.times == 1 || elapsed > r.worst) {
    r.worst = elapsed;
    return &r;
  }
  return nullptr;
}

std::optional<std::string> Vigia::registrar(std::string_view site, double elapsed, double threshold) {
  const Record* r = count_call(site, elapsed, threshold);
  if (!r) return std::nullopt;
  if (r->times == 1) {
    return fmt::format(
        "glimra: update bloqueó el hilo de UI {} ms ({}) — el trabajo pesado va a un worker (ver "
        "COMPUTO-FUERA-DEL-HILO-UI.md)",
        ms0(elapsed), site);
  }
  return fmt::format("glimra: update bloqueó el hilo de UI {} ms ({}) — peor de {} veces en este sitio", ms0(elapsed),
                     site, r->times);
}

std::optional<std::string> Vigia::registrar_vista(std::string_view name, double elapsed, double threshold) {
  const Record* r = count_call(name, elapsed, threshold);
  if (!r) return std::nullopt;
  if (r->times == 1) {
    return fmt::format(
        "glimra: {} tardó {} ms y corre en CADA cuadro — si la ventana repinta en continuo, eso es un techo de {} "
        "fps; el trabajo pesado se precomputa en `update` o va a un worker (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
        name, ms1(elapsed), fps(elapsed));
  }
  return fmt::format("glimra: {} tardó {} ms (techo {} fps) — peor de {} cuadros", name, ms1(elapsed), fps(elapsed),
                     r->times);
}

// Only the first slow main view is taken as a cold start; it is neither counted nor kept as a
// worst. Later ones go through the normal per-name record.
std::optional<std::string> Vigia::record_main_view(double elapsed, double threshold) {
  if (cold_start_ && threshold > 0.0 && elapsed >= threshold) {
    cold_start_ = false;
    return fmt::format(
        "glimra: el primer {} tardó {} ms — incluye cachés frías (fuentes), así que todavía no dice nada sobre el "
        "régimen. Si se repite, se avisa de nuevo",
        "view()", ms1(elapsed));
  }
  return registrar_vista("view()", elapsed, threshold);
}

// One registry per thread, so its map is used without a lock.
Vigia& thread_registry() {
  thread_local Vigia v;
  return v;
}

void avisar(std::string_view site, double elapsed, double threshold) {
  if (auto line = thread_registry().registrar(site, elapsed, threshold)) aviso_error(*line);
}

void avisar_vista(std::string_view name, double elapsed, double threshold) {
  if (auto line = thread_registry().registrar_vista(name, elapsed, threshold)) aviso_error(*line);
}

void avisar_vista_primera(double elapsed, double threshold) {
  if (auto line = thread_registry().record_main_view(elapsed, threshold)) aviso_error(*line);
}

std::string init_line(double elapsed) {
  return fmt::format(
      "glimra: init tardó {} ms antes del primer cuadro — corre DENTRO de `resumed`, con la ventana ya creada, así "
      "que eso es la ventana congelada (ver COMPUTO-FUERA-DEL-HILO-UI.md)",
      ms0(elapsed));
}

// The start time is read whenever the threshold is not zero or less, which includes NaN.
TimedCall::TimedCall(double threshold, ClockFn clock) : threshold_(threshold), clock_(clock) {
  if (!(threshold_ <= 0.0)) start_ = clock_();
}

std::optional<double> TimedCall::finish() const {
  if (threshold_ <= 0.0) return std::nullopt;  // a NaN threshold is timed, never reported
  return ms_between(start_, clock_());
}

}  // namespace glimra_ui::eventloop::vigia
