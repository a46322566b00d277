// The toolkit's demos as a screen reader meets them on the desktop's accessibility bus, under a
// private X server and a private D-Bus session: the counter's window, button, label and field
// (found by name, clicked and focused through the bus) and the window's place after a move, every
// role of the role table, the states the semantics carry, and a demo that runs on when there is
// no bus at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accessible_x11.hpp"

namespace {

using namespace std::chrono_literals;

TEST_F(Accessible, TheCountersButtonIsFoundClickedAndItsFieldFocusedThroughTheBus) {
  int input_fd[2];
  ASSERT_EQ(pipe(input_fd), 0);  // kept open: the worker's message never comes
  Program demo(launch({GLIMRA_COUNTER_DEMO}, input_fd));
  close(input_fd[0]);
  const auto w = wait_window("glimra · contador");
  ASSERT_TRUE(w) << "no window titled \"glimra · contador\"";

  const Output dump = run_client({"dump", "glimra-ui-counter"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto objs = objects(dump.out);
  ASSERT_GE(objs.size(), 2u) << dump.out;
  EXPECT_EQ(objs[0].role, "ATSPI_ROLE_APPLICATION");
  EXPECT_EQ(objs[0].name, "glimra-ui-counter");
  const AtspiObject& frame = objs[1];
  EXPECT_EQ(frame.depth, 1);
  EXPECT_EQ(frame.role, "ATSPI_ROLE_FRAME");
  EXPECT_EQ(frame.name, "Glimra");
  ASSERT_TRUE(frame.extents);
  EXPECT_EQ(*frame.extents, on_screen(*w));  // the window's place on the screen

  const AtspiObject* button = by_name(objs, "Sumar", "ATSPI_ROLE_PUSH_BUTTON");
  ASSERT_TRUE(button) << dump.out;
  ASSERT_TRUE(button->extents);
  EXPECT_TRUE(inside(*button->extents, *frame.extents)) << dump.out;
  for (const char* s : {"enabled", "sensitive", "showing", "visible"}) EXPECT_TRUE(button->states.count(s)) << s;
  EXPECT_FALSE(button->states.count("focused"));
  EXPECT_EQ(button->actions, std::vector<std::string>{"click"});
  const AtspiObject* count_label = by_name(objs, "Cuenta: 0", "ATSPI_ROLE_LABEL");
  ASSERT_TRUE(count_label) << dump.out;
  const AtspiObject* field = by_name(objs, "Nombre", "ATSPI_ROLE_ENTRY");
  ASSERT_TRUE(field) << dump.out;
  EXPECT_TRUE(field->states.count("focusable"));
  EXPECT_FALSE(field->states.count("focused"));

  // The click runs on the UI thread; the label's new name comes back as a change event, and the
  // client's view of the tree follows.
  const Output click = run_client({"act", "glimra-ui-counter", "click", "Sumar", "20", "Cuenta: 1"});
  ASSERT_EQ(click.status, 0) << click.err;
  EXPECT_NE(click.out.find("acted\tTrue"), std::string::npos) << click.out;
  const auto ev = events_of(click.out);
  EXPECT_NE(std::find(ev.begin(), ev.end(),
                      std::array<std::string, 3>{"object:property-change:accessible-name", "Cuenta: 1", "0"}),
            ev.end())
      << click.out;
  EXPECT_TRUE(by_name(objects(click.out), "Cuenta: 1", "ATSPI_ROLE_LABEL")) << click.out;
  EXPECT_FALSE(by_name(objects(click.out), "Cuenta: 0")) << click.out;

  // Moving the keyboard focus to the field: it says so, and keeps saying so.
  const Output focus = run_client({"act", "glimra-ui-counter", "focus", "Nombre", "20", "Nombre"});
  ASSERT_EQ(focus.status, 0) << focus.err;
  const auto fev = events_of(focus.out);
  EXPECT_NE(
      std::find(fev.begin(), fev.end(), std::array<std::string, 3>{"object:state-changed:focused", "Nombre", "1"}),
      fev.end())
      << focus.out;
  const auto after = objects(focus.out);
  const AtspiObject* focused = by_name(after, "Nombre", "ATSPI_ROLE_ENTRY");
  ASSERT_TRUE(focused) << focus.out;
  EXPECT_TRUE(focused->states.count("focused"));
  EXPECT_FALSE(by_name(after, "Sumar", "ATSPI_ROLE_PUSH_BUTTON")->states.count("focused"));

  // Moved by the window system, the window is found where it went.
  XMoveWindow(d, *w, 40, 30);
  XSync(d, False);
  std::array<int, 4> moved{}, published{};
  for (auto t0 = std::chrono::steady_clock::now();
       !(published == moved && moved[0] == 40) && std::chrono::steady_clock::now() - t0 < 30s;) {
    std::this_thread::sleep_for(100ms);
    moved = on_screen(*w);
    const auto o = objects(run_client({"dump", "glimra-ui-counter"}).out);
    if (o.size() > 1 && o[1].extents) published = *o[1].extents;
  }
  EXPECT_EQ(published, moved);
  EXPECT_EQ(moved[0], 40);

  close(input_fd[1]);
  request_close(d, *w);
  EXPECT_EQ(demo.wait_exit(), 0);
}

TEST_F(Accessible, EveryRoleAndStateIsPublishedAsTheTableSays) {
  Program demo(launch({GLIMRA_ROLES_DEMO}));
  const auto w = wait_window("glimra · roles");
  ASSERT_TRUE(w) << "no window titled \"glimra · roles\"";
  const Output dump = run_client({"dump", "glimra-ui-roles"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto objs = objects(dump.out);

  // The semantics' roles in their order, and the role each is published as.
  const std::array<const char*, 33> table{
      "PUSH_BUTTON", "ENTRY",         "HEADING",      "CHECK_BOX",  "LABEL",         "LINK",     "MENU_ITEM",
      "PAGE_TAB",    "IMAGE",         "SLIDER",       "GROUPING",   "PAGE_TAB_LIST", "TOOL_BAR", "MENU_BAR",
      "MENU",        "LIST",          "LIST_ITEM",    "TREE",       "TREE_ITEM",     "TABLE",    "TABLE_ROW",
      "TABLE_CELL",  "COLUMN_HEADER", "PROGRESS_BAR", "ALERT",      "STATUS_BAR",    "TOOL_TIP", "TOGGLE_BUTTON",
      "DIALOG",      "ENTRY",         "TERMINAL",     "SPLIT_PANE", "PANEL"};
  for (std::size_t r = 0; r < table.size(); ++r) {
    const AtspiObject* o = by_name(objs, fmt::format("rol {}", r));
    ASSERT_TRUE(o) << "rol " << r << "\n" << dump.out;
    EXPECT_EQ(o->role, std::string("ATSPI_ROLE_") + table[r]) << "rol " << r;
  }
  // The text inputs' kinds.
  EXPECT_TRUE(by_name(objs, "rol 1")->states.count("single-line"));
  EXPECT_TRUE(by_name(objs, "rol 29")->states.count("multi-line"));
  EXPECT_TRUE(by_name(objs, "rol 29")->states.count("editable"));

  const std::map<std::string, std::vector<std::string>> with_state{
      {"marcado", {"checkable", "checked"}},    {"pulsado", {"checkable", "checked"}},
      {"plegado", {"expandable", "collapsed"}}, {"desplegado", {"expandable", "expanded"}},
      {"solo lectura", {"read-only"}},          {"obligatorio", {"required", "editable"}}};
  const std::map<std::string, std::vector<std::string>> without_state{{"rol 3", {"checkable", "checked"}},
                                                                      {"plegado", {"expanded"}},
                                                                      {"desplegado", {"collapsed"}},
                                                                      {"apagado", {"enabled", "sensitive"}},
                                                                      {"solo lectura", {"editable"}}};
  for (const auto& [name, states] : with_state)
    for (const auto& s : states) EXPECT_TRUE(by_name(objs, name)->states.count(s)) << name << " " << s;
  for (const auto& [name, states] : without_state)
    for (const auto& s : states) EXPECT_FALSE(by_name(objs, name)->states.count(s)) << name << " " << s;
  EXPECT_EQ(by_name(objs, "apagado")->actions, std::vector<std::string>{"click"});
  EXPECT_EQ(by_name(objs, "deslizador")->value, "42");
  EXPECT_EQ(by_name(objs, "rol 9")->value, "0");  // a slider with no value
  EXPECT_EQ(by_name(objs, "descrito")->description, "un círculo azul");

  request_close(d, *w);
  EXPECT_EQ(demo.wait_exit(), 0);
}

// With no session bus to ask, the demo draws as before and says once that accessibility is off.
using WithoutBus = WithDisplay<>;
TEST_F(WithoutBus, TheDemoRunsAndSaysOnceThatAccessibilityIsOff) {
  char pattern[] = "/tmp/glimra-sin-bus-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  int input_fd[2], err[2];
  ASSERT_EQ(pipe(input_fd), 0);
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("AT_SPI_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", pattern, 1);  // an empty one: no session bus socket in it
    dup2(input_fd[0], 0);
    dup2(err[1], 2);
    close(input_fd[1]);
    close(err[0]);
    execl(GLIMRA_COUNTER_DEMO, GLIMRA_COUNTER_DEMO, static_cast<char*>(nullptr));
    _exit(127);
  }
  Program demo(pid);
  close(input_fd[0]);
  close(err[1]);
  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = find_window(d, "glimra · contador");
  }
  ASSERT_TRUE(w);
  const std::string dir = ::testing::TempDir() + fmt::format("{}-", getpid());
  const auto blue = [](const std::vector<std::uint8_t>& px) {
    const std::size_t i = (std::size_t{430} * 1200 + 600) * 3;
    return px.size() >= i + 3 && std::abs(px[i] - 0x3c) <= 2 && std::abs(px[i + 1] - 0x78) <= 2 &&
           std::abs(px[i + 2] - 0xdc) <= 2;
  };
  std::vector<std::uint8_t> px;
  for (auto t0 = std::chrono::steady_clock::now(); !blue(px) && std::chrono::steady_clock::now() - t0 < 60s;) {
    std::this_thread::sleep_for(20ms);
    px = capture(*w, dir + "glimra-contador-sin-bus");
  }
  png(dir + "glimra-contador-sin-bus");
  EXPECT_TRUE(blue(px));
  ASSERT_EQ(write(input_fd[1], "\n", 1), 1);  // a message, and a frame after it: still one line
  std::this_thread::sleep_for(500ms);
  close(input_fd[1]);
  request_close(d, *w);
  std::string texto;
  char buf[512];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) texto.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  EXPECT_EQ(demo.wait_exit(), 0);
  EXPECT_EQ(texto, "glimra-ui: accesibilidad apagada: no hay bus de sesión\n");
  rmdir(pattern);
}

}  // namespace
