// A working session with the program: its model and runtime on the scripted window layer (the
// GPU headless on llvmpipe), a fresh configuration folder, a frame after every step. One cycle
// shows each of the eight chart views, creates ten charts from the new-chart dialog and closes
// their tabs, opens and closes the dialog twenty times and prints the sheet. Reported: the
// resident memory after the first cycle and after the last (target: within 10 %), the longest
// update (what the watchdog times; target: none over 100 ms) and the longest frame. The loop's
// clock is scripted here, so the watchdog itself sees no time pass: the run times itself.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "glimra_ui/runtime.hpp"
#include "print_folder.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "winlayer/fake.hpp"

namespace {

using namespace quorin_app_glimra;
namespace fs = std::filesystem;
namespace msg = model::msg;
using Clock = std::chrono::steady_clock;

double resident_mb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

struct Session {
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<Quorin> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first};
  double longest_update_ms = 0, longest_frame_ms = 0;
  std::string slowest_update;
  int slow_updates = 0;

  Session() {
    rt.resumed(loop);
    loop.window(1)->script()->read_back_presented = false;
    frame();
  }
  void frame() { rt.window_event(loop, 1, winlayer::RedrawRequested{}); }
  // One message as the loop applies it, then its frame; what background work has sent meanwhile
  // is applied first, as the loop would.
  void step(model::Msg m) {
    const std::string_view name = m.name();
    rt.woken(loop);
    const auto t0 = Clock::now();
    rt.handle_user_event(loop, glimra_ui::user_event::Message{glimra_ui::MsgBox::of(std::move(m))});
    const auto t1 = Clock::now();
    frame();
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
      return std::chrono::duration<double, std::milli>(b - a).count();
    };
    if (ms(t0, t1) > longest_update_ms) {
      longest_update_ms = ms(t0, t1);
      slowest_update = name;
    }
    longest_frame_ms = std::max(longest_frame_ms, ms(t1, Clock::now()));
    slow_updates += ms(t0, t1) > 100.0;
  }
  void cycle(int n) {
    for (std::uint8_t v = 0; v < 8; ++v) step(msg::SetChartView{static_cast<model::ChartView>(v)});
    step(msg::SetChartView{model::ChartView::Estandar});
    for (int i = 0; i < 10; ++i) {
      step(msg::OpenChartDialog{});
      if (auto* f = app.model().dialog ? app.model().dialog->new_chart() : nullptr) {
        f->contact_name = fmt::format("Contacto {}-{}", n, i);
        f->label = fmt::format("Carta {}-{}", n, i);
        f->date_text = fmt::format("19{:02}-0{}-1{}", 50 + i, 1 + i % 9, i % 10);
        f->time_text = fmt::format("{:02}:{:02}", 6 + i, 7 * i % 60);
        f->lat = -12.05 + i;
        f->lon = -77.04 + n;
      }
      step(msg::DialogConfirm{});
    }
    while (app.model().tabs.size() > 1) step(msg::CloseTab{app.model().tabs.size() - 1});
    for (int i = 0; i < 20; ++i) {
      step(msg::OpenChartDialog{});
      step(msg::DialogClose{});
    }
    step(msg::SetChartView{model::ChartView::Impresion});
    step(msg::Print{});
    // The print finishes on its worker; its report arrives as a message.
    for (int i = 0; i < 600 && app.model().status.value_or("").find("Hoja") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      step(msg::MotionTick{});
    }
  }
};

void BM_ScriptedRun(benchmark::State& state) {
  const PrintFolder folder;
  if (folder.dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  for (const char* sub : {"config/vuxo/config", "data", "cache"}) fs::create_directories(folder.dir / sub);
  ::setenv("XDG_CONFIG_HOME", (folder.dir / "config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (folder.dir / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (folder.dir / "cache").c_str(), 1);
  const int cycles = static_cast<int>(state.range(0));
  startup::ajustar_memoria();  // as the program's main does
  for (auto _ : state) {
    Session s;
    s.cycle(0);
    const double first = resident_mb();
    for (int n = 1; n < cycles; ++n) s.cycle(n);
    const double last = resident_mb();
    state.counters["rss_first_mb"] = first;
    state.counters["rss_last_mb"] = last;
    state.counters["rss_growth_pct"] = 100.0 * (last - first) / first;
    state.counters["longest_update_ms"] = s.longest_update_ms;
    state.counters["updates_over_100ms"] = s.slow_updates;
    state.counters["longest_frame_ms"] = s.longest_frame_ms;
    state.SetLabel("slowest update: " + s.slowest_update);
  }
}
BENCHMARK(BM_ScriptedRun)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
