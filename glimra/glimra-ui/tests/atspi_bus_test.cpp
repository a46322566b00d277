// The program's adapter with the runtime on the scripted window layer: on a private accessibility
// bus, a client's request wakes it, the tree comes from the UI thread and a click comes back to
// the UI thread as a message; without a bus, one line and no tree is ever built. Under the
// sanitizers these also check the bus thread from its start to its end.
#include <errno.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../examples/atspi_session.hpp"
#include "glimra_ui/a11y_bus.hpp"
#include "glimra_ui/runtime.hpp"
#include "support.hpp"
#include "winlayer/fake.hpp"

namespace atspi_bus_test {

using glimra_compositor::semantics::Role;
using V = glimra_ui::View<std::string>;
namespace a11y = glimra_ui::a11y;
using namespace atspi_session;

std::vector<std::string>* log = nullptr;

struct BusApp {
  static constexpr std::string_view title = "bus";
  struct Model {};
  using Msg = std::string;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static V view(const Model&) {
    using glimra_ui_test::box;
    return box(300, 200).child(box(100, 30).role(Role::Button).aria_label("Aceptar").on_click("aceptar"));
  }
  static std::optional<V> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    log->push_back(std::move(msg));
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

TEST(AtspiBus, AClientReadsTheTreeAndItsClickReachesTheUiThread) {
  if (!DbusSession::installed()) GTEST_SKIP() << "dbus-daemon, at-spi2-core or python3-pyatspi is missing";
  DbusSession session;
  ASSERT_FALSE(session.address().empty());
  std::vector<std::string> seen;
  log = &seen;
  winlayer::FakeEventLoop loop;
  auto channel = glimra_ui::channel_of(loop);
  glimra_ui::AppHolder<BusApp> app{channel.second};
  glimra_ui::Runtime rt{app, channel.second, channel.first, &a11y::bus_adapter};
  rt.resumed(loop);
  const auto redraw = [&] { rt.window_event(loop, 1, winlayer::RedrawRequested{}); };
  redraw();

  // The client runs beside the loop, which is turned as the real one would be.
  const auto with_client = [&](std::vector<std::string> args) {
    std::atomic<bool> done{false};
    Output s;
    std::thread t([&] {
      s = run_client(args);
      done = true;
    });
    while (!done) {
      rt.woken(loop);
      redraw();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    t.join();
    return s;
  };
  const Output dump = with_client({"dump", program_invocation_short_name});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto objs = objects(dump.out);
  ASSERT_EQ(objs.size(), 4u) << dump.out;  // the application, the window, the root box, the button
  EXPECT_EQ(objs[1].role, "ATSPI_ROLE_FRAME");
  const AtspiObject* button = by_name(objs, "Aceptar", "ATSPI_ROLE_PUSH_BUTTON");
  ASSERT_TRUE(button) << dump.out;
  EXPECT_EQ(button->extents, (std::array<int, 4>{0, 0, 100, 30}));  // the scripted window sits at 0, 0

  const Output click = with_client({"act", program_invocation_short_name, "click", "Aceptar", "0.5"});
  ASSERT_EQ(click.status, 0) << click.err;
  EXPECT_EQ(seen, std::vector<std::string>{"aceptar"});
  log = nullptr;
}

TEST(AtspiBus, WithoutABusOneLineAndNoTreeIsEverBuilt) {
  char dir[] = "/tmp/glimra-sin-bus-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  setenv("XDG_RUNTIME_DIR", dir, 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("AT_SPI_BUS_ADDRESS");
  winlayer::FakeEventLoop loop;
  auto window = loop.create_window({"sin bus", 100, 100, false});
  ASSERT_TRUE(window);
  int builds = 0;
  ::testing::internal::CaptureStderr();
  {
    a11y::BusAdapter adapter(glimra_ui::HandleCore{}, *window, "sin-bus");
    for (int i = 0; i < 3; ++i)
      adapter.update_if_active([&] {
        ++builds;
        return a11y::TreeUpdate{};
      });
    EXPECT_FALSE(adapter.active());
  }  // the bus thread has ended here
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "glimra-ui: accesibilidad apagada: no hay bus de sesión\n");
  EXPECT_EQ(builds, 0);
  rmdir(dir);
}

}  // namespace atspi_bus_test
