#pragma once
// The performance report (one line of statistics every N full frames, GLIMRA_PERF) and the
// boundary hints (still subtrees worth a repaint boundary, GLIMRA_BOUNDARY_HINT).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glimra_compositor/sugerencia.hpp"

namespace glimra_ui::eventloop::perf {

// One full frame. Times in microseconds.
struct FrameSample {
  double view = 0, mount = 0, layout = 0, paint = 0, raster = 0, gpu = 0, over_paint = 0, over_tex = 0, over_raster = 0,
         submit = 0, present = 0, acquire = 0, entre = 0, eventos = 0, total = 0;
  std::uint64_t nodes = 0, boundary_hits = 0, boundary_miss = 0;
  std::uint64_t alloc_total = 0, alloc_view = 0, alloc_mount = 0, alloc_layout = 0, alloc_paint = 0;
  std::uint64_t bytes_total = 0, bytes_view = 0, bytes_mount = 0, bytes_layout = 0, bytes_paint = 0;
  bool over_cache_hit = false, salteado = false, layout_reuso = false, mount_reciclo = false, layout_reciclo = false;
};

// The interval rule of GLIMRA_PERF and GLIMRA_BOUNDARY_HINT: null, not UTF-8, "" or "0" are off;
// an optional "+" and decimal digits give N when it fits in 64 bits and is at least 2; anything
// else gives `fallback`.
std::optional<std::uint64_t> read_interval(const char* value, std::uint64_t fallback);

// Read once per process.
std::optional<std::uint64_t> interval();
std::optional<std::uint64_t> boundary_hint();

void submit(const FrameSample& sample);
// The report line for `samples` (none for an empty list), with the fast-path and covered frames
// counted since the previous line and the census, as `report` writes it.
std::optional<std::string> report_line(std::span<const FrameSample> samples, std::uint64_t retenidos,
                                       std::uint64_t covered);
void report(std::span<const FrameSample> samples);

void set_tam_view(std::uint64_t bytes);
void set_censo(std::uint64_t views, std::uint64_t rare);
extern std::atomic<bool> CENSO_HECHO;

// Time between frames and event time for the report; `previous_end` is set after every present.
void mark_previous_end(std::chrono::steady_clock::time_point now);
std::optional<std::chrono::steady_clock::time_point> previous_end();
void add_other(double us);
double take_other();

// Every N-th call (per thread) with suggestions prints the hint block to standard output.
void reportar_boundaries(const std::vector<glimra_compositor::SugerenciaBoundary>& suggestions);
// The block for one frame's suggestions, or nothing when the list is empty.
std::string boundaries_block(const std::vector<glimra_compositor::SugerenciaBoundary>& suggestions);

// Measures event handling while the report is on.
class CronometroOtros {
 public:
  CronometroOtros();
  ~CronometroOtros();
  CronometroOtros(const CronometroOtros&) = delete;
  CronometroOtros& operator=(const CronometroOtros&) = delete;

 private:
  std::optional<std::chrono::steady_clock::time_point> start_;
};

}  // namespace glimra_ui::eventloop::perf
