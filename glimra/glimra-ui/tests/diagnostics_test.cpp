/*
 * Checks how the environment switches are read and when the timing milestone line is printed on
 * stderr.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "glimra_ui/eventloop/diagnostics.hpp"

namespace {

namespace ev = glimra_ui::eventloop;

// Only the exact words "0", "no" and "off" negate a switch. "OFF" and " 0" do not. Unset, empty
// and invalid UTF-8 all count as on. present_and_valid, by contrast, rejects both unset and
// invalid UTF-8.
TEST(Switches, NegatedOnlyByExactWords) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{nullptr, true}, {"", true},    {"1", true},  {"0", false},  {"no", false},
               {"off", false},  {"OFF", true}, {" 0", true}, {"\xff", true}};
  for (const auto& c : cases) EXPECT_EQ(ev::on_unless_negated(c.value), c.on) << (c.value ? c.value : "(unset)");
  EXPECT_FALSE(ev::present_and_valid(nullptr));
  EXPECT_TRUE(ev::present_and_valid(""));
  EXPECT_TRUE(ev::present_and_valid("0"));
  EXPECT_FALSE(ev::present_and_valid("\xff"));
}

// The line is printed even when GLIMRA_TIMING is set to the empty string, since the variable only
// has to be present. The regex expects a 13-digit epoch in milliseconds that begins with 1.
TEST(Timing, MilestoneWrittenOnlyWhileTheVariableIsPresent) {
  unsetenv("GLIMRA_TIMING");
  testing::internal::CaptureStderr();
  ev::timing_hito("run:entrada");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  setenv("GLIMRA_TIMING", "", 1);
  testing::internal::CaptureStderr();
  ev::timing_hito("run:entrada");
  const std::string out = testing::internal::GetCapturedStderr();
  unsetenv("GLIMRA_TIMING");
  EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[glimra-timing\] run:entrada epoch_ms=1[0-9]{12}\n)"))) << out;
}

}  // namespace
