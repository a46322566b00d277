/*
 * Pins down three behaviours: the caret's blink timing, its glide toward a target position, and
 * the jitter log. For the log it checks line format, file mode, line cap and handling of a
 * pre-existing symbolic link. The caret checks call `visible_en` with a clock value and an
 * activity time, and call `perseguir` one frame at a time, feeding each result back in as the next
 * position. The log checks look only at the file on disk.
 */
#include "glimra_widget_text_input/rico.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base_testing/temp_dir.hpp"

namespace {

using namespace glimra_widget_text_input::rico;

// Returns the whole file as one string so that log output can be compared exactly, newlines
// included.
std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Caret, BlinkPhases) {
  // With a 500 ms delay and 500 ms period the expected phases are: shown for the first 999 ms,
  // hidden from 1000 to 1499, shown from 1500, hidden again at 2000.
  const CaretEstilo s{.blink_delay_ms = 500, .blink_period_ms = 500};
  struct Case {
    std::uint64_t since;
    bool visible;
  } cases[] = {{0, true}, {999, true}, {1000, false}, {1499, false}, {1500, true}, {2000, false}};
  // The activity time is 10 000 and the clock is 10 000 plus the offset, so only the elapsed time
  // matters.
  for (const Case& c : cases) EXPECT_EQ(s.visible_en(10'000 + c.since, 10'000), c.visible) << c.since;
  EXPECT_TRUE(s.visible_en(5, 10'000));  // a clock behind the activity counts as no time

  CaretEstilo fast = s;
  fast.blink_period_ms = 0;  // counts as 1 ms
  // With an effective 1 ms period and no activity offset, the phase flips on each millisecond past
  // the delay: 500 is shown, 501 hidden, 502 shown.
  EXPECT_TRUE(fast.visible_en(500, 0));
  EXPECT_FALSE(fast.visible_en(501, 0));
  EXPECT_TRUE(fast.visible_en(502, 0));
  // With blinking off, the caret stays shown even at an instant that would otherwise be hidden.
  fast.blink = false;
  EXPECT_TRUE(fast.visible_en(501, 0));
}

TEST(Caret, GlideSnapsOrStepsAtMostHalfway) {
  const CaretEstilo s{};
  const Persecucion at_target{{100, 20}, false};
  // A true third argument snaps straight to the target with no animation, whatever the distance.
  EXPECT_EQ(perseguir({100, 20}, {10, 0}, true, 16, s, false), at_target);      // another row: jump
  EXPECT_EQ(perseguir({100, 20}, {99.7, 20}, false, 16, s, false), at_target);  // a nudge at rest
  // A true last argument also snaps, even for a 90 px gap on the same row.
  EXPECT_EQ(perseguir({100, 20}, {10, 20}, false, 16, s, true), at_target);
  CaretEstilo off = s;
  off.glide = false;
  EXPECT_EQ(perseguir({100, 20}, {10, 20}, false, 16, off, false), at_target);

  // A very long frame still covers only half of what is left, until within half a pixel.
  Persecucion p{{0, 20}, false};
  int steps = 0;
  double left = 100;
  do {
    // The frame time is huge, so each call halves the remaining distance: 100, 50, 25, 12.5, 6.25,
    // 3.125, 1.5625, 0.78125. The eighth call would leave about 0.39 px, which is under half a
    // pixel, so it snaps and stops animating.
    p = perseguir({100, 20}, p.pos, p.animating, 1e6f, s, false);
    const double now = 100 - p.pos.first;
    if (p.animating) {
      EXPECT_DOUBLE_EQ(now, left / 2);
    }
    left = now;
    ++steps;
  } while (p.animating);
  EXPECT_EQ(p, at_target);
  EXPECT_EQ(steps, 8);

  // A short frame moves less than half the way.
  const Persecucion short_step = perseguir({100, 20}, {0, 20}, false, 4, s, false);
  EXPECT_TRUE(short_step.animating);
  EXPECT_GT(short_step.pos.first, 0);
  EXPECT_LT(short_step.pos.first, 50);
  // A not-a-number frame time does not snap; the glide stays in progress.
  EXPECT_TRUE(perseguir({100, 20}, {0, 20}, false, std::nanf(""), s, false).animating);
}

TEST(JitterLog, LinesPermissionsAndLimit) {
  const base_testing::TempDir dir("jitter");
  const auto path = dir / "jitter.log";
  RegistroJitter log(path.string());
  // No file is created until a change of at least one pixel from a usable width is reported.
  log.avisar(100.0f, 100.6f);  // less than a pixel
  log.avisar(0.5f, 50.0f);     // no width known yet
  EXPECT_FALSE(std::filesystem::exists(path));
  log.avisar(100.0f, 101.0f);
  // The first written line carries index 0 and both widths with one decimal.
  EXPECT_EQ(read(path), "#0 ancho 100.0 -> 101.0\n");
  struct stat st{};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The log file is created readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  for (int i = 0; i < 250; ++i) log.avisar(10.0f, 20.0f);
  const std::string all = read(path);
  // The first line plus 250 further reports are capped at 200 lines in total, so the last kept
  // line is number 199.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 200);
  EXPECT_TRUE(all.ends_with("#199 ancho 10.0 -> 20.0\n"));
}

TEST(JitterLog, APlantedLinkIsNotFollowed) {
  const base_testing::TempDir dir("jitter");
  const auto target = dir.write("victim", "keep\n");
  const auto link = dir / "jitter.log";
  std::filesystem::create_symlink(target, link);
  // The log path is a symbolic link to another file; the report must not write through it, and the
  // target keeps its content.
  RegistroJitter(link.string()).avisar(100.0f, 150.0f);
  EXPECT_EQ(read(target), "keep\n");
}

}  // namespace
