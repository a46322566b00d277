// The wheel-direction seeding. Each test runs in a process of its own (the seeding happens once
// per process), with a private configuration folder.
#include "glimra_ui/rueda.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "base_testing/temp_dir.hpp"
#include "glimra_entrada/rueda.hpp"

namespace {

using namespace std::chrono_literals;
namespace rueda = glimra_ui::rueda;

TEST(WheelPolicy, DesktopCheck) {
  struct Case {
    std::optional<std::string_view> value;
    bool want;
  };
  for (const Case& c :
       {Case{"GNOME:ZANDOR", true}, Case{" zandor ", true}, Case{"zandor", true}, Case{"KDE: Zandor\t:x", true},
        Case{"zandorx", false}, Case{"zando", false}, Case{"GNOME", false}, Case{"", false}, Case{std::nullopt, false},
        Case{"zandor\xff", false}, Case{"\xff:zandor", false}}) {
    EXPECT_EQ(rueda::desktop_is_zandor(c.value), c.want) << (c.value ? *c.value : "(absent)");
  }
}

TEST(WheelPolicy, ConfigWordsOnlyTrimmedNaturalIsNatural) {
  struct Case {
    const char* mouse_word;
    const char* touchpad;
    std::pair<bool, bool> want;
  };
  for (const Case& c : {Case{" natural ", "", {true, false}}, Case{"Natural", "natural", {false, true}},
                        Case{"reverso", "\tnatural\n", {false, true}}}) {
    vuxo_config::VuxoConfig cfg;
    cfg.entrada.rueda_raton = c.mouse_word;
    cfg.entrada.rueda_touchpad = c.touchpad;
    EXPECT_EQ(rueda::de_config(cfg), c.want) << c.mouse_word;
  }
}

// A private configuration folder holding `config_json`.
struct Folder {
  base_testing::TempDir dir{"glimra-rueda"};
  std::filesystem::path file;
  explicit Folder(const std::string& config_json) {
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::filesystem::create_directories(dir / "config" / "vuxo" / "config");
    file = dir / "config" / "vuxo" / "config" / "config.json";
    write(config_json);
  }
  void write(const std::string& s) const { std::ofstream(file) << s; }
};

// CTest runs each test in a process of its own; a whole-binary run gets only the first seeding.
bool seeded_in_this_process = false;
#define NEEDS_OWN_PROCESS() \
  if (std::exchange(seeded_in_this_process, true)) GTEST_SKIP() << "seeding happens once per process"

TEST(WheelPolicy, UnderTheSuitesCompositorClassicWithoutReadingOrWatching) {
  NEEDS_OWN_PROCESS();
  Folder f(R"({"entrada": {"rueda_raton": "natural", "rueda_touchpad": "natural"}})");
  ::setenv("XDG_CURRENT_DESKTOP", "GNOME:ZANDOR", 1);
  glimra_entrada::fijar_politica_rueda(true, true);
  rueda::sembrar_politica_rueda();
  EXPECT_EQ(glimra_entrada::politica_rueda(), (std::pair{false, false}));
  EXPECT_FALSE(rueda::watcher_running());
}

TEST(WheelPolicy, SeedsOnceAndFollowsEditsOfTheConfiguration) {
  NEEDS_OWN_PROCESS();
  Folder f(R"({"entrada": {"rueda_raton": " natural ", "rueda_touchpad": "Natural"}})");
  ::unsetenv("XDG_CURRENT_DESKTOP");
  rueda::sembrar_politica_rueda();
  EXPECT_EQ(glimra_entrada::politica_rueda(), (std::pair{true, false}));
  ASSERT_TRUE(rueda::watcher_running());

  // A second seeding reads nothing: the flags set by hand stay.
  glimra_entrada::fijar_politica_rueda(false, false);
  rueda::sembrar_politica_rueda();
  EXPECT_EQ(glimra_entrada::politica_rueda(), (std::pair{false, false}));

  // Timed from before the write: the settling counts from the write's own events, and a write
  // slowed by a busy machine must not eat into the measured wait.
  const auto t0 = std::chrono::steady_clock::now();
  f.write(R"({"entrada": {"rueda_raton": "clasico", "rueda_touchpad": "natural"}})");
  while (glimra_entrada::politica_rueda() != std::pair{false, true} && std::chrono::steady_clock::now() - t0 < 5s) {
    std::this_thread::sleep_for(10ms);
  }
  const auto took = std::chrono::steady_clock::now() - t0;
  EXPECT_EQ(glimra_entrada::politica_rueda(), (std::pair{false, true}));
  EXPECT_GE(took, 190ms);  // the watcher waits for the writes to settle
}

}  // namespace

#undef NEEDS_OWN_PROCESS
