/*
 * Collects per-frame timing samples and turns them into periodic one-line performance summaries,
 * and separately prints repaint-boundary suggestions every so many frames. Samples go into a
 * per-thread buffer through submit; once it holds the number of frames set by GLIMRA_PERF, report
 * computes means and 95th percentiles and passes the line to aviso_error. Per-thread state also
 * holds the previous frame's end and the microseconds spent outside frames, which CronometroOtros
 * adds and take_other drains. Process-wide atomics carry the view size, the view census and the
 * last retained and occluded totals, so each report shows only the change since the previous one.
 */
#include "glimra_ui/eventloop/perf.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "glimra_ui/alloc.hpp"
#include "glimra_ui/eventloop/diagnostics.hpp"
#include "glimra_ui/runtime.hpp"

namespace glimra_ui::eventloop::perf {

// Set once by the first frame whose exchange finds it false, so the view census is taken a single
// time per process.
std::atomic<bool> CENSO_HECHO{false};

namespace {

// Thread-local, so each thread's frames are summarised separately; emptied after every report.
thread_local std::vector<FrameSample> BUF;
// Microseconds added by add_other since the last take_other.
thread_local double OTROS = 0;
thread_local std::optional<std::chrono::steady_clock::time_point> FIN_PREVIO;
thread_local std::uint64_t CUADROS_HINT = 0;
std::atomic<std::uint64_t> TAM_VIEW{0}, CENSUS_VIEWS{0}, CENSUS_RARE{0};
// Totals seen at the last report; report subtracts them to print per-window counts.
std::atomic<std::uint64_t> PREVIOUS_RETAINED{0}, PREVIOUS_OCCLUDED{0};

// Callers pass a non-empty span; report_line returns before reaching here when it is empty.
double mean(std::span<const FrameSample> s, double FrameSample::* f) {
  double sum = 0;
  for (const FrameSample& x : s) sum += x.*f;
  return sum / double(s.size());
}

// The comparator sorts NaN values after every number. The index is floor(0.95·n) clamped to n−1:
// for 60 samples it is 57, the 58th smallest; for one sample it is 0.
double p95(std::span<const FrameSample> s, double FrameSample::* f) {
  std::vector<double> v;
  v.reserve(s.size());
  for (const FrameSample& x : s) v.push_back(x.*f);
  std::sort(v.begin(), v.end(), [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
  const std::size_t i = std::min(base::saturating_cast<std::size_t>(std::floor(0.95 * double(v.size()))), v.size() - 1);
  return v[i];
}

std::uint64_t count(std::span<const FrameSample> s, bool FrameSample::* f) {
  return static_cast<std::uint64_t>(std::count_if(s.begin(), s.end(), [&](const FrameSample& x) { return x.*f; }));
}

double mean_u(std::span<const FrameSample> s, std::uint64_t FrameSample::* f) {
  double sum = 0;
  for (const FrameSample& x : s) sum += double(x.*f);
  return sum / double(s.size());
}

// Same index rule as p95, without NaN ordering because the values come from integers.
double p95_u(std::span<const FrameSample> s, std::uint64_t FrameSample::* f) {
  std::vector<double> v;
  for (const FrameSample& x : s) v.push_back(double(x.*f));
  std::sort(v.begin(), v.end());
  return v[std::min(base::saturating_cast<std::size_t>(std::floor(0.95 * double(v.size()))), v.size() - 1)];
}

}  // namespace

// nullptr, invalid UTF-8, an empty string or "0" disable the feature (nullopt). A leading '+' is
// accepted. Non-digits, overflow or a value below 2 give the fallback: "+30" gives 30, while "1"
// and "abc" give the fallback.
std::optional<std::uint64_t> read_interval(const char* value, std::uint64_t fallback) {
  if (value == nullptr || !base::is_valid_utf8(value)) return std::nullopt;
  std::string_view v(value);
  if (v.empty() || v == "0") return std::nullopt;
  if (v.front() == '+') v.remove_prefix(1);
  if (v.empty() || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return fallback;
  std::uint64_t n = 0;
  for (char c : v) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    // n·10 + d fits in 64 bits only while n ≤ (UINT64_MAX − d) / 10; the check runs before
    // multiplying.
    if (n > (UINT64_MAX - d) / 10) return fallback;
    n = n * 10 + d;
  }
  return n >= 2 ? n : fallback;
}

std::optional<std::uint64_t> interval() {
  // A static local, so the environment is read on the first call only; later changes are not seen.
  static const std::optional<std::uint64_t> n = read_interval(std::getenv("GLIMRA_PERF"), 60);
  return n;
}

std::optional<std::uint64_t> boundary_hint() {
  static const std::optional<std::uint64_t> n = read_interval(std::getenv("GLIMRA_BOUNDARY_HINT"), 120);
  return n;
}

void submit(const FrameSample& sample) {
  const auto n = interval();
  if (!n) return;
  BUF.push_back(sample);
  // With an interval of 60, every 60th sample triggers a report of those 60 and starts a fresh
  // window.
  if (BUF.size() >= *n) {
    report(BUF);
    BUF.clear();
  }
}

// retenidos and covered arrive as deltas since the previous report, computed by report.
std::optional<std::string> report_line(std::span<const FrameSample> s, std::uint64_t retenidos, std::uint64_t covered) {
  if (s.empty()) return std::nullopt;
  const std::size_t n = s.size();
  std::uint64_t nodes = 0;
  // Largest node count in the window, not an average.
  for (const FrameSample& x : s) nodes = std::max(nodes, x.nodes);
  using F = double FrameSample::*;
  const auto pair = [&](F f) { return std::pair{mean(s, f), p95(s, f)}; };
  const auto [total_m, total_p] = pair(&FrameSample::total);
  const auto [view_m, view_p] = pair(&FrameSample::view);
  const auto [mount_m, mount_p] = pair(&FrameSample::mount);
  const auto [layout_m, layout_p] = pair(&FrameSample::layout);
  const auto [paint_m, paint_p] = pair(&FrameSample::paint);
  const auto [raster_m, raster_p] = pair(&FrameSample::raster);
  const auto [gpu_m, gpu_p] = pair(&FrameSample::gpu);
  const auto [present_m, present_p] = pair(&FrameSample::present);
  const auto [acquire_m, acquire_p] = pair(&FrameSample::acquire);
  const auto [entre_m, entre_p] = pair(&FrameSample::entre);
  const double eventos = mean(s, &FrameSample::eventos);
  const double over_paint = mean(s, &FrameSample::over_paint), over_tex = mean(s, &FrameSample::over_tex),
               over_raster = mean(s, &FrameSample::over_raster), submit_m = mean(s, &FrameSample::submit);
  // Time between frames not spent on event handling, clamped at zero.
  const double idle = std::max(entre_m - eventos, 0.0);
  const double wall = entre_m + acquire_m + total_m;
  // All times are microseconds, so a wall of 16667 µs gives 1'000'000 / 16667 ≈ 60.0 fps.
  const double fps = wall > 0 ? 1'000'000.0 / wall : 0.0;

  std::string census;
  if (const std::uint64_t views = CENSUS_VIEWS.load(); views > 0) {
    const std::uint64_t rare = CENSUS_RARE.load();
    census = fmt::format(" rare={}/{}({:.0f}%)", rare, views, double(rare) / double(views) * 100.0);
  }
  const std::uint64_t skipped = count(s, &FrameSample::salteado);
  std::string skips;
  if (skipped != 0 || retenidos != 0 || covered != 0)
    skips = fmt::format(" | salteados {}/{} retenidos {} tapados {}", skipped, n, retenidos, covered);
  std::string boundary;
  // The cache counters are running totals, so the window's count is last minus first; when the
  // last is below the first, it is 0.
  const std::uint64_t hits =
      s.back().boundary_hits >= s.front().boundary_hits ? s.back().boundary_hits - s.front().boundary_hits : 0;
  const std::uint64_t misses =
      s.back().boundary_miss >= s.front().boundary_miss ? s.back().boundary_miss - s.front().boundary_miss : 0;
  if (hits + misses != 0) boundary = fmt::format(" | boundary {} hits / {} miss", hits, misses);
  std::string over;
  if (over_paint + over_tex + over_raster + submit_m > 0)
    over = fmt::format(" | over-paint {:.0f} over-tex {:.0f} over-raster {:.0f} over-cache {}/{} submit {:.0f}",
                       over_paint, over_tex, over_raster, count(s, &FrameSample::over_cache_hit), n, submit_m);
  std::string alloc_part;
  // A zero allocation counter is taken to mean counting is not built in, and the line names the
  // feature to enable.
  if (alloc::ASIGNACIONES.load() == 0) {
    alloc_part = " | alloc n/a (--features glimra-ui/perf-alloc)";
  } else {
    using U = std::uint64_t FrameSample::*;
    const auto m = [&](U f) { return mean_u(s, f); };
    const double at = m(&FrameSample::alloc_total), bt = m(&FrameSample::bytes_total);
    const double av = m(&FrameSample::alloc_view), am = m(&FrameSample::alloc_mount),
                 al = m(&FrameSample::alloc_layout), ap = m(&FrameSample::alloc_paint);
    const double bv = m(&FrameSample::bytes_view), bm = m(&FrameSample::bytes_mount),
                 bl = m(&FrameSample::bytes_layout), bp = m(&FrameSample::bytes_paint);
    alloc_part = fmt::format(
        " | alloc {:.0f}/{:.0f} ({:.0f} KB) [view {:.0f}·{:.0f}K mount {:.0f}·{:.0f}K layout {:.0f}·{:.0f}K paint "
        "{:.0f}·{:.0f}K resto {:.0f}·{:.0f}K]",
        at, p95_u(s, &FrameSample::alloc_total), bt / 1024, av, bv / 1024, am, bm / 1024, al, bl / 1024, ap, bp / 1024,
        std::max(at - av - am - al - ap, 0.0), std::max((bt - bv - bm - bl - bp) / 1024, 0.0));
  }
  // Positional arguments let n ({0}) and the total mean ({4}) appear more than once.
  return fmt::format(
      "[glimra-perf] n={0} nodes={1} View={2}B{3} | total {4:.0f}/{5:.0f} | view {6:.0f}/{7:.0f} mount "
      "{8:.0f}/{9:.0f} layout {10:.0f}/{11:.0f} paint {12:.0f}/{13:.0f} raster {14:.0f}/{15:.0f} gpu "
      "{16:.0f}/{17:.0f} present {18:.0f}/{19:.0f} µs (media/p95) | pared {20:.0f} = entre {21:.0f}/{22:.0f} "
      "(eventos {23:.0f} + ocio {24:.0f}) + acquire {25:.0f}/{26:.0f} + total {4:.0f} ⇒ {27:.1f} fps | "
      "layout-reuso {28}/{0} mount-reciclo {29}/{0} layout-reciclo {30}/{0}{31}{32}{33}{34}",
      n, nodes, TAM_VIEW.load(), census, total_m, total_p, view_m, view_p, mount_m, mount_p, layout_m, layout_p,
      paint_m, paint_p, raster_m, raster_p, gpu_m, gpu_p, present_m, present_p, wall, entre_m, entre_p, eventos, idle,
      acquire_m, acquire_p, fps, count(s, &FrameSample::layout_reuso), count(s, &FrameSample::mount_reciclo),
      count(s, &FrameSample::layout_reciclo), skips, boundary, over, alloc_part);
}

void report(std::span<const FrameSample> samples) {
  if (samples.empty()) return;
  const std::uint64_t ret = RETENIDOS.load(), ocl = OCLUIDOS.load();
  // exchange stores the current totals, so the next report's delta starts from here.
  const std::uint64_t prev_ret = PREVIOUS_RETAINED.exchange(ret), prev_ocl = PREVIOUS_OCCLUDED.exchange(ocl);
  if (auto line = report_line(samples, ret > prev_ret ? ret - prev_ret : 0, ocl > prev_ocl ? ocl - prev_ocl : 0))
    aviso_error(*line);
}

void set_tam_view(std::uint64_t bytes) { TAM_VIEW.store(bytes); }
void set_censo(std::uint64_t views, std::uint64_t rare) {
  CENSUS_VIEWS.store(views);
  CENSUS_RARE.store(rare);
}

void mark_previous_end(std::chrono::steady_clock::time_point now) { FIN_PREVIO = now; }
std::optional<std::chrono::steady_clock::time_point> previous_end() { return FIN_PREVIO; }
void add_other(double us) { OTROS += us; }
double take_other() { return std::exchange(OTROS, 0.0); }

std::string boundaries_block(const std::vector<glimra_compositor::SugerenciaBoundary>& s) {
  if (s.empty()) return {};
  std::uint64_t nodes = 0;
  for (const auto& x : s) nodes += x.nodes;
  std::string out = fmt::format(
      "[glimra] {} subárbol(es) quieto(s), {} nodos que se repintan de gusto — poneles .repaint_boundary(clave):\n",
      s.size(), nodes);
  for (const auto& x : s) {
    out += glimra_compositor::describir(x);
    out += '\n';
  }
  return out;
}

void reportar_boundaries(const std::vector<glimra_compositor::SugerenciaBoundary>& suggestions) {
  const auto n = boundary_hint();
  if (!n) return;
  // With a hint of 120, calls 1–119 raise the counter to 119; the 120th call finds 119 + 1 not
  // below 120, resets and reports.
  if (CUADROS_HINT + 1 < *n) {
    ++CUADROS_HINT;
    return;
  }
  CUADROS_HINT = 0;
  // The counter is reset even when there is nothing to suggest, so an empty frame still uses up
  // its turn.
  if (suggestions.empty()) return;
  const std::string block = boundaries_block(suggestions);
  // Written straight to stdout and flushed, not through aviso_error like the performance line.
  std::fwrite(block.data(), 1, block.size(), stdout);
  std::fflush(stdout);
}

CronometroOtros::CronometroOtros() {
  // start_ stays empty while the report is off, so the destructor adds nothing.
  if (interval()) start_ = std::chrono::steady_clock::now();
}
CronometroOtros::~CronometroOtros() {
  // Adds the elapsed microseconds to the current thread's OTROS, which the next sample's eventos
  // field takes.
  if (start_) add_other(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - *start_).count());
}

}  // namespace glimra_ui::eventloop::perf
