// Publishing quorin's main window (about 640 nodes on the sample chart, 1200 × 860, on the
// scripted window layer) on the accessibility bus: the push after a frame with no client, then,
// with a client listening for events, after a frame that changed nothing and after one that
// changed one label. A published tree is timed from the push on the UI thread to the bus
// thread's last change event ("ui_us" is the UI thread's share). Targets: 1 ms unchanged, 2 ms
// with one label, nothing measurable beside the frame without a client.
//
// It needs a session bus with the accessibility bus:
//   dbus-run-session -- build/ci/bench/bench-a11y
#include <benchmark/benchmark.h>
#include <dbus/dbus.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "glimra_ui/a11y_bus.hpp"
#include "glimra_ui/runtime.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "winlayer/fake.hpp"

namespace {

namespace a11y = glimra_ui::a11y;
using namespace std::chrono_literals;

struct Rig {
  std::filesystem::path home;
  winlayer::FakeEventLoop loop;
  std::pair<std::shared_ptr<glimra_ui::UserChannel>, glimra_ui::HandleCore> channel = glimra_ui::channel_of(loop);
  std::unique_ptr<glimra_ui::AppHolder<quorin_app_glimra::Quorin>> app;
  std::unique_ptr<glimra_ui::Runtime> rt;
  a11y::BusAdapter* bus = nullptr;
  DBusConnection* client = nullptr;

  Rig() {
    char dir[] = "/tmp/bench-a11y-XXXXXX";
    home = mkdtemp(dir);
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    app = std::make_unique<glimra_ui::AppHolder<quorin_app_glimra::Quorin>>(channel.second);
    rt = std::make_unique<glimra_ui::Runtime>(*app, channel.second, channel.first, &a11y::bus_adapter);
    rt->resumed(loop);
    loop.window(1)->script()->read_back_presented = false;
    redraw();
    bus = dynamic_cast<a11y::BusAdapter*>(rt->state()->a11y);
  }
  ~Rig() {
    if (client) {
      dbus_connection_close(client);
      dbus_connection_unref(client);
    }
    rt.reset();
    std::filesystem::remove_all(home);
  }
  void redraw() { rt->window_event(loop, 1, winlayer::RedrawRequested{}); }

  // An assistive technology's way in: it tells the registry which events it listens to.
  bool connect_client() {
    auto address = a11y::accessibility_bus_address();
    if (!address) return false;
    DBusError err;
    dbus_error_init(&err);
    client = dbus_connection_open_private(address->c_str(), &err);
    if (!client || !dbus_bus_register(client, &err)) return false;
    DBusMessage* m = dbus_message_new_method_call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                                  "org.a11y.atspi.Registry", "RegisterEvent");
    const char* event = "object:";
    dbus_message_append_args(m, DBUS_TYPE_STRING, &event, DBUS_TYPE_INVALID);
    DBusMessage* r = dbus_connection_send_with_reply_and_block(client, m, 5000, &err);
    dbus_message_unref(m);
    if (r) dbus_message_unref(r);
    dbus_error_free(&err);
    // The adapter turns active and asks for the tree; the runtime answers on its next pass (the
    // messages start-up sent are applied then too), and the frame after it pushes the tree.
    for (auto t0 = std::chrono::steady_clock::now(); !bus->active() && std::chrono::steady_clock::now() - t0 < 10s;)
      std::this_thread::sleep_for(10ms);
    rt->woken(loop);
    redraw();
    return bus->active() && bus->wait_published(0, 5s) > 0;
  }
};

Rig& rig() {
  static Rig r;
  return r;
}

void BM_PushWithoutClient(benchmark::State& state) {
  Rig& r = rig();
  if (!r.bus) return state.SkipWithError("the program's adapter was not made");
  if (r.bus->active()) return state.SkipWithError("a client is already connected");
  for (auto _ : state) glimra_ui::eventloop::push_a11y_tree(*r.rt->state());
}
BENCHMARK(BM_PushWithoutClient);

// The frame the push follows, for scale: the fast path that re-presents the retained scene.
void BM_FastPathFrame(benchmark::State& state) {
  Rig& r = rig();
  for (auto _ : state) {
    r.redraw();
    r.rt->state()->hal.queue->wait_idle();
  }
}
BENCHMARK(BM_FastPathFrame)->Unit(benchmark::kMillisecond);

// One published tree per iteration; `change` flips one label between trees.
void publish(benchmark::State& state, bool change) {
  Rig& r = rig();
  if (!r.bus || (!r.bus->active() && !r.connect_client()))
    return state.SkipWithError("no accessibility bus or registry: run inside dbus-run-session");
  r.redraw();  // a render cache to build the tree from
  const glimra_ui::RuntimeState& s = *r.rt->state();
  if (!s.render_cache) return state.SkipWithError("no frame to publish");
  std::size_t label = 0;  // the last labelled node: the status bar's text
  const auto base = a11y::build_tree_update(s.render_cache->mounted, s.render_cache->layout, s.input.focus, 1);
  for (std::size_t i = 0; i < base.nodes.size(); ++i)
    if (base.nodes[i].second.label) label = i;
  std::uint64_t seen = r.bus->wait_published(0, 0ms);
  bool flip = false;
  double ui_us = 0;
  for (auto _ : state) {
    flip = change && !flip;
    const auto t0 = std::chrono::steady_clock::now();
    r.bus->update_if_active([&] {
      auto u = a11y::build_tree_update(s.render_cache->mounted, s.render_cache->layout, s.input.focus, 1);
      if (flip) *u.nodes[label].second.label += " ·";
      return u;
    });
    ui_us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    const std::uint64_t now = r.bus->wait_published(seen, 5s);
    if (now == seen) return state.SkipWithError("the bus thread published nothing");
    seen = now;
  }
  state.counters["ui_us"] = benchmark::Counter(ui_us, benchmark::Counter::kAvgIterations);
  state.counters["nodes"] = static_cast<double>(base.nodes.size());
}

void BM_PublishUnchanged(benchmark::State& state) { publish(state, false); }
BENCHMARK(BM_PublishUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishOneLabelChanged(benchmark::State& state) { publish(state, true); }
BENCHMARK(BM_PublishOneLabelChanged)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
