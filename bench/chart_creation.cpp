// Creating a chart from the new-chart dialog, as its "Crear" does on the UI thread: a new contact
// and chart in the library (a fresh database in a temporary folder), the tree rebuilt, the chart
// computed and opened in a tab, the UI-state file written. Target: 100 ms. Its parts apart, to
// see where the time goes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "quorin_app_glimra/app/app.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "quorin_store/store.hpp"

namespace {

using namespace quorin_app_glimra;
namespace fs = std::filesystem;

// A model with the seeded library of a first start, its files in a fresh temporary folder.
struct Library {
  fs::path dir;
  model::Model m;
  Library() {
    char tmpl[] = "/tmp/quorin-bench-chart-XXXXXX";
    dir = ::mkdtemp(tmpl) ? fs::path(tmpl) : fs::path();
    ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    fs::create_directories(dir / "vuxo" / "config");
    m.chart = engine::sample_chart();
    m.render = engine::compute(m.chart, m.overlays, 1, false, 0, false).model;
    m.tabs.push_back({m.chart, m.render.clone(), std::nullopt});
    m.store = library::open_store().store;
    if (m.store) library::ensure_seed(*m.store, m.chart);
    m.nav_nodes = library::build_tree(m.store.get(), m.cfg);
  }
  ~Library() {
    m.store.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // A new birth time each call, so that no computed chart is reused from a cache.
  static dialog::Dialog form() {
    static int n = 0;
    ++n;
    dialog::NewChartForm f;
    f.contact_name = "Ana";
    f.label = "Ana natal";
    f.date_text = "1984-03-02";
    f.time_text = fmt::format("{:02}:{:02}", 7 + n / 60 % 12, n % 60);
    f.place_label = "Cusco";
    f.lat = -13.53;
    f.lon = -71.97;
    f.tz_offset_min = -300;
    return dialog::Dialog{f};
  }
};

void BM_CreateChartFromTheDialog(benchmark::State& state) {
  Library lib;
  if (!lib.m.store) {
    state.SkipWithError("no library");
    return;
  }
  auto handle = glimra_ui::Handle<model::Msg>::inert();
  for (auto _ : state) {
    state.PauseTiming();
    lib.m.dialog = Library::form();
    state.ResumeTiming();
    lib.m = Quorin::update(std::move(lib.m), model::msg::DialogConfirm{}, handle);
  }
  if (lib.m.error) state.SkipWithError(lib.m.error->c_str());
}
BENCHMARK(BM_CreateChartFromTheDialog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StoreContactAndChart(benchmark::State& state) {
  Library lib;
  if (!lib.m.store) {
    state.SkipWithError("no library");
    return;
  }
  for (auto _ : state) {
    auto contact = lib.m.store->create_contact(std::nullopt, "Ana", std::nullopt);
    if (!contact) {
      state.SkipWithError("create_contact failed");
      return;
    }
    auto chart = lib.m.store->create_chart(contact->id, quorin_model::ChartKind::Natal, "Ana natal",
                                           lib.m.chart.birth_data, lib.m.chart.config, std::nullopt);
    benchmark::DoNotOptimize(chart);
  }
}
BENCHMARK(BM_StoreContactAndChart)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RebuildTree(benchmark::State& state) {
  Library lib;
  for (auto _ : state) benchmark::DoNotOptimize(library::build_tree(lib.m.store.get(), lib.m.cfg));
}
BENCHMARK(BM_RebuildTree)->Unit(benchmark::kMillisecond);

void BM_SaveUiState(benchmark::State& state) {
  Library lib;
  for (auto _ : state) chart_ops::save_ui(lib.m);
}
BENCHMARK(BM_SaveUiState)->Unit(benchmark::kMillisecond);

}  // namespace
