// quorin as a screen reader meets it on the desktop's accessibility bus, under a private X server,
// a private D-Bus session and a fresh configuration folder: the application and its window where
// the window is, a button of the library tree found by its name, and its click through the bus
// folding the group, which the client hears about and then sees. The capture of the folded
// group stays as a PNG in the test's temporary folder. Claro and Koch, clicked by their names,
// give a light window and a chart file that keeps the house system, at once and after a
// restart; the window destroyed by another client ends the program like a close request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "accessible_x11.hpp"

namespace {

namespace fs = std::filesystem;

TEST_F(Accessible, ATreeButtonOfQuorinIsFoundAndClickedThroughTheBus) {
  const fs::path home = fs::path(::testing::TempDir()) / fmt::format("quorin-accesible-{}", getpid());
  fs::remove_all(home);
  fs::create_directories(home);
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  Program quorin(launch({QUORIN_PROGRAM}));
  const auto w = wait_window("quorin · canvas (glimra)");
  ASSERT_TRUE(w) << "no window titled \"quorin · canvas (glimra)\"";

  const Output dump = run_client({"dump", "quorin"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  const auto objs = objects(dump.out);
  ASSERT_GE(objs.size(), 2u) << dump.out;
  EXPECT_EQ(objs[0].role, "ATSPI_ROLE_APPLICATION");
  EXPECT_EQ(objs[1].role, "ATSPI_ROLE_FRAME");
  EXPECT_EQ(objs[1].name, "Glimra");
  ASSERT_TRUE(objs[1].extents);
  EXPECT_EQ(*objs[1].extents, on_screen(*w));

  // The library tree's group of the sample chart, open, with its folding button.
  const AtspiObject* boton = by_name(objs, "Plegar Cartas", "ATSPI_ROLE_PUSH_BUTTON");
  ASSERT_TRUE(boton) << dump.out;
  ASSERT_TRUE(boton->extents);
  EXPECT_TRUE(inside(*boton->extents, *objs[1].extents)) << dump.out;
  for (const char* s : {"enabled", "sensitive", "showing", "visible", "expandable", "expanded"})
    EXPECT_TRUE(boton->states.count(s)) << s;
  EXPECT_EQ(boton->actions, std::vector<std::string>{"click"});
  EXPECT_TRUE(by_name(objs, "Carta de muestra (Lima)", "ATSPI_ROLE_TREE_ITEM")) << dump.out;

  const Output click = run_client({"act", "quorin", "click", "Plegar Cartas", "20", "Desplegar Cartas"});
  ASSERT_EQ(click.status, 0) << click.err;
  const auto ev = events_of(click.out);
  const auto oido = [&](const std::array<std::string, 3>& e) { return std::find(ev.begin(), ev.end(), e) != ev.end(); };
  EXPECT_TRUE(oido({"object:property-change:accessible-name", "Desplegar Cartas", "0"})) << click.out;
  EXPECT_TRUE(oido({"object:state-changed:expanded", "Desplegar Cartas", "0"})) << click.out;
  const auto after = objects(click.out);
  const AtspiObject* plegado = by_name(after, "Desplegar Cartas", "ATSPI_ROLE_PUSH_BUTTON");
  ASSERT_TRUE(plegado) << click.out;
  EXPECT_TRUE(plegado->states.count("collapsed"));
  EXPECT_FALSE(by_name(after, "Carta de muestra (Lima)", "ATSPI_ROLE_TREE_ITEM")) << click.out;
  // The folded group, to be looked at.
  const std::string base = (home / "quorin-plegado-por-el-bus").string();
  EXPECT_FALSE(capture(*w, base).empty());
  png(base);

  request_close(d, *w);
  EXPECT_EQ(quorin.wait_exit(), 0);
}

}  // namespace

namespace quorin_accessible_test {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether every channel of the window's pixel at (x, y) lies in [lo, hi].
bool channels_in(const std::vector<std::uint8_t>& px, unsigned x, unsigned y, std::uint8_t lo, std::uint8_t hi) {
  const std::size_t i = (std::size_t{y} * 1200 + x) * 3;
  return px.size() >= i + 3 &&
         std::all_of(px.begin() + static_cast<std::ptrdiff_t>(i), px.begin() + static_cast<std::ptrdiff_t>(i + 3),
                     [&](std::uint8_t c) { return c >= lo && c <= hi; });
}
bool light_at(const std::vector<std::uint8_t>& px, unsigned x, unsigned y) { return channels_in(px, x, y, 200, 255); }
bool dark_at(const std::vector<std::uint8_t>& px, unsigned x, unsigned y) { return channels_in(px, x, y, 0, 60); }

// Captures of the window until `ok` holds for one, for up to 30 s.
template <class Ok>
std::vector<std::uint8_t> capture_until(Window w, const std::string& base, Ok ok) {
  std::vector<std::uint8_t> px;
  for (auto t0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - t0 < 30s;) {
    px = capture(w, base);
    if (ok(px)) break;
    std::this_thread::sleep_for(100ms);
  }
  return px;
}

TEST_F(Accessible, ClaroAndKochStayAcrossARestartAndAWindowDestroyedFromOutsideEndsWithZero) {
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "needs xdotool";
  const fs::path home = fs::path(::testing::TempDir()) / fmt::format("quorin-claro-{}", getpid());
  fs::remove_all(home);
  const fs::path dir = home / "vuxo" / "config";
  fs::create_directories(dir);
  // The settings panel in view: the "Sistema" category in the right dock, its panels unfolded.
  std::ofstream(dir / "quorin-ui.json") << R"({"dock_right": ["sistema"], "expanded_panels": ["configuracion"]})";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  const std::string base = (home / "quorin-claro").string();
  // A point of the menu bar and one of the library tree with nothing drawn on them.
  const auto chrome_light = [](const std::vector<std::uint8_t>& px) {
    return light_at(px, 650, 15) && light_at(px, 100, 600);
  };

  {
    Program quorin(launch({QUORIN_PROGRAM}));
    const auto w = wait_window("quorin · canvas (glimra)");
    ASSERT_TRUE(w);
    auto px = capture_until(*w, base, [](const auto& p) { return dark_at(p, 650, 15) && dark_at(p, 100, 600); });
    EXPECT_TRUE(dark_at(px, 650, 15) && dark_at(px, 100, 600)) << "the first start is dark";

    const Output claro = run_client({"act", "quorin", "click", "Claro", "20", "Claro"});
    ASSERT_EQ(claro.status, 0) << claro.err;
    px = capture_until(*w, base, chrome_light);
    png(base);
    EXPECT_TRUE(chrome_light(px)) << "Claro left the menu bar or the tree dark";

    const Output koch = run_client({"act", "quorin", "click", "Koch", "20", "Koch"});
    ASSERT_EQ(koch.status, 0) << koch.err;
    for (auto t0 = std::chrono::steady_clock::now();
         read_file(dir / "quorin-chart.json").find(R"("koch")") == std::string::npos &&
         std::chrono::steady_clock::now() - t0 < 20s;)
      std::this_thread::sleep_for(100ms);
    EXPECT_NE(read_file(dir / "quorin-chart.json").find(R"("house_system": "koch")"), std::string::npos);
    request_close(d, *w);
    EXPECT_EQ(quorin.wait_exit(), 0);
  }

  // Started again: light from its first frame, on Koch; then destroyed from outside.
  const fs::path log = home / "quorin-stderr.txt";
  Program again(launch({QUORIN_PROGRAM}, nullptr, nullptr, log.c_str()));
  const auto w = wait_window("quorin · canvas (glimra)");
  ASSERT_TRUE(w);
  const auto px = capture_until(*w, base, chrome_light);
  EXPECT_TRUE(chrome_light(px)) << "Claro was lost at the restart";
  const auto objs = objects(run_client({"dump", "quorin"}).out);
  const AtspiObject* koch = by_name(objs, "Koch", "ATSPI_ROLE_PAGE_TAB");
  ASSERT_TRUE(koch);
  EXPECT_TRUE(koch->states.count("checked")) << "Koch was lost at the restart";

  const std::string chart = read_file(dir / "quorin-chart.json"), ui = read_file(dir / "quorin-ui.json");
  ASSERT_EQ(wait_exit(launch({"/usr/bin/xdotool", "windowclose", fmt::format("{}", *w)})), 0);
  EXPECT_EQ(again.wait_exit_within(20s), 0);
  const std::string err = read_file(log);
  EXPECT_EQ(err.find("Error"), std::string::npos) << err;
  EXPECT_EQ(err.find("error"), std::string::npos) << err;
  EXPECT_EQ(read_file(dir / "quorin-chart.json"), chart);
  EXPECT_EQ(read_file(dir / "quorin-ui.json"), ui);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".bad-"), std::string::npos) << e.path();
  if (HasFailure())
    std::printf("capture: %s.png\n", base.c_str());
  else
    fs::remove_all(home);
}

}  // namespace quorin_accessible_test
