// The runtime on the scripted window layer with real headless GPU surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "glimra_ui/runtime.hpp"
#include "winlayer/fake.hpp"

namespace {

using namespace std::chrono_literals;
using glimra_ui::View;
using winlayer::FakeEventLoop;

// What the test application saw; reset by each test.
struct Record {
  std::mutex mutex;
  std::vector<std::string> log;
  int inits = 0, views = 0, updates = 0;
  bool in_update = false;
  FakeEventLoop* loop = nullptr;
  int redraws_before_init = -1;
  bool visible_at_init = false;
  std::chrono::milliseconds init_cost{0};  // advances the fake clock inside init
  std::function<void(glimra_ui::Handle<struct Msg>&)> on_init;

  void add(std::string s) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(s));
  }
};
Record* rec = nullptr;

struct Msg {
  std::string text;
  bool echo = false;  // update dispatches "echo:<text>" through the handle
};

struct Counter {
  static constexpr std::string_view titulo = "contador de prueba";
  struct Model {
    int value = 0;
    std::pair<float, float> size{0, 0};
  };
  using Msg = ::Msg;

  static Model init(glimra_ui::Handle<Msg>& h) {
    ++rec->inits;
    auto w = rec->loop->window(1);
    rec->redraws_before_init = w->redraw_requests();
    rec->visible_at_init = w->is_visible();
    rec->loop->advance(rec->init_cost);
    if (rec->on_init) rec->on_init(h);
    return {};
  }
  static View<Msg> view(const Model&) {
    ++rec->views;
    return View<Msg>{};
  }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>& h) {
    EXPECT_FALSE(rec->in_update) << "update inside update";
    rec->in_update = true;
    ++rec->updates;
    ++m.value;
    rec->add(msg.text);
    if (msg.echo) h.dispatch(Msg{"echo:" + msg.text});
    rec->in_update = false;
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float w, float h) {
    return Msg{"resize " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h))};
  }
};
static_assert(glimra_ui::App<Counter>);

class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    rec = &record;
    record.loop = &loop;
  }
  void TearDown() override { rec = nullptr; }

  // Runs the application on the fake loop, handing the runtime to `during` at each pass.
  Record record;
  FakeEventLoop loop;
};

TEST_F(Runtime, FirstResumeShowsTheWindowThenAsksForAFrameBeforeInitAndClosingEndsWithZero) {
  loop.push(1, winlayer::CloseRequested{});
  EXPECT_EQ(glimra_ui::run_con<Counter>(loop), 0);
  auto w = loop.window(1);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title(), "contador de prueba");
  EXPECT_EQ(w->inner_size().width, 1200u);
  EXPECT_EQ(w->inner_size().height, 860u);
  EXPECT_EQ(w->visibility_changes(), std::vector<bool>{true});  // created hidden, shown once
  EXPECT_EQ(record.inits, 1);
  EXPECT_EQ(record.redraws_before_init, 1);
  EXPECT_TRUE(record.visible_at_init);
}

TEST_F(Runtime, SlowInitWritesItsLine) {
  record.init_cost = 150ms;
  loop.push(1, winlayer::CloseRequested{});
  testing::internal::CaptureStderr();
  glimra_ui::run_con<Counter>(loop);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("glimra: init tardó 150 ms antes del primer cuadro — corre DENTRO de `resumed`"),
            std::string::npos)
      << err;
}

TEST_F(Runtime, MessagesApplyInOrderAndOnesFromUpdateInALaterPass) {
  loop.idle_timeout = 500ms;  // the run ends once nothing has woken the loop for this long
  record.on_init = [](glimra_ui::Handle<Msg>& h) {
    h.dispatch(Msg{"a", true});
    h.dispatch(Msg{"b"});
    h.spawn([] { return Msg{"worker"}; });
  };
  EXPECT_EQ(glimra_ui::run_con<Counter>(loop), 0);
  ASSERT_EQ(record.log.size(), 4u);
  EXPECT_EQ(record.log[0], "a");
  EXPECT_EQ(record.log[1], "b");  // a's echo waits for the next pass
  EXPECT_TRUE(std::is_permutation(record.log.begin() + 2, record.log.end(),
                                  std::vector<std::string>{"echo:a", "worker"}.begin()));
}

}  // namespace
