// quorin as a screen reader meets it on the desktop's accessibility bus, under a private X server,
// a private D-Bus session and a fresh configuration folder: the application and its window where
// the window is, a button of the library tree found by its name, and its click through the bus
// folding the group, which the client hears about and then sees. The capture of the folded
// group stays as a PNG in the test's temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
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
