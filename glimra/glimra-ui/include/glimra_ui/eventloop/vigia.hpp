#pragma once
// The UI-thread watchdog: every update and view the runtime runs is timed against a threshold,
// and a slow one is named on standard error, once per call site and again only when it sets a
// new worst time there. It measures and reports; it never changes what is applied or built.
//
// The clock is injected (the event loop's), so tests on a fake loop never sleep.
#include <chrono>
#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/function_ref.hpp"

namespace glimra_ui::eventloop::vigia {

using TimePoint = std::chrono::steady_clock::time_point;
using ClockFn = base::FunctionRef<TimePoint()>;

inline constexpr double kUpdateThreshold = 100.0;
inline constexpr double kViewThreshold = 1000.0 / 60.0;

// A threshold from an environment value: the number when the value is set, valid UTF-8, not
// empty and a whole decimal (blanks around it make it unreadable); otherwise `fallback`.
double threshold_from(const char* value, double fallback);

// GLIMRA_UI_SLOW_MS and GLIMRA_UI_SLOW_VIEW_MS, read once per process. 0 or below: untimed.
double umbral_ms();
double umbral_view_ms();

// The path after the last "glimra-ui/", or the whole path.
std::string_view nombre_corto(std::string_view path);
// "<short file>:<line>" of a place in the runtime that applies a message.
std::string site(const std::source_location& loc);

// Milliseconds between two instants, as (seconds + nanoseconds / 1e9) × 1000.
double ms_between(TimePoint from, TimePoint to);

// The slowest time and the number of slow calls per site; updates and views share it.
class Vigia {
 public:
  // Counts one call that took `elapsed` ms and gives the line to write, if any.
  std::optional<std::string> registrar(std::string_view site, double elapsed, double threshold);
  std::optional<std::string> registrar_vista(std::string_view name, double elapsed, double threshold);

  // For the main view: the first slow one of the thread gives the cold-start line without being
  // recorded; later ones are recorded as views.
  std::optional<std::string> record_main_view(double elapsed, double threshold);

 private:
  struct Record {
    double worst = 0.0;
    std::uint32_t times = 0;
  };
  // Counts the call when it reached the threshold; the record when this is a first or new worst.
  const Record* count_call(std::string_view site, double elapsed, double threshold);

  std::unordered_map<std::string, Record> sites_;
  bool cold_start_ = true;
};

// The calling thread's registry.
Vigia& thread_registry();

// Record on the thread's registry and write the line through the toolkit's writer.
void avisar(std::string_view site, double elapsed, double threshold);
void avisar_vista(std::string_view name, double elapsed, double threshold);
void avisar_vista_primera(double elapsed, double threshold);

// The line written when `init` took at least the update threshold.
std::string init_line(double elapsed);

// One timed call: reads the clock at construction and in `finish` only when the threshold is on.
class TimedCall {
 public:
  TimedCall(double threshold, ClockFn clock);
  // Elapsed milliseconds; none when the threshold is 0 or below.
  std::optional<double> finish() const;
  double threshold() const { return threshold_; }

 private:
  double threshold_;
  ClockFn clock_;
  TimePoint start_{};
};

}  // namespace glimra_ui::eventloop::vigia
