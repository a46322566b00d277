/*
 * Tests how base::log routes records. A record whose target has no receiver is either written to
 * stderr as its bare message plus a newline, or dropped, as the target's Unheard says. A receiver
 * set for a target's name takes that target's records instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"

namespace {

using base::log::Level;
using base::log::Unheard;

constexpr base::log::Target kLoud{"test-loud", Unheard::Stderr};
constexpr base::log::Target kQuiet{"test-quiet", Unheard::Drop};

TEST(Log, UnheardRecordsGoToStderrOrNowhereAsTheTargetSays) {
  testing::internal::CaptureStderr();
  // The field is not printed; stderr gets only the message.
  base::log::log(kLoud, Level::Error, "Sun geo: failed", {{"ignored", "x"}});
  base::log::log(kQuiet, Level::Warn, "not shown");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Sun geo: failed\n");
}

TEST(Log, AReceiverTakesItsTargetsRecordsOnlyAndCanBeReplaced) {
  std::vector<std::string> seen;
  auto previous = base::log::set_receiver(kLoud.name, [&](const base::log::Record& r) {
    // Gives "target|message|path|count", and the two-element errs list yields 2.
    seen.push_back(std::string(r.target) + "|" + std::string(r.message) + "|" + std::string(r.field("path")) + "|" +
                   std::to_string(r.fields.empty() ? 0 : r.fields.back().values.size()));
  });
  // No receiver was set for this name before, so an empty one comes back.
  EXPECT_FALSE(previous);
  testing::internal::CaptureStderr();
  base::log::log(kLoud, Level::Warn, "heard", {{"path", "a"}, {"errs", std::vector<std::string>{"e1", "e2"}}});
  base::log::log(kQuiet, Level::Warn, "other target");
  // Empty: the loud record went to the receiver, and the quiet target drops unheard records.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(seen, std::vector<std::string>{"test-loud|heard|a|2"});

  auto mine = base::log::set_receiver(kLoud.name, {});
  ASSERT_TRUE(mine);  // the removed receiver is handed back, still usable
  testing::internal::CaptureStderr();
  base::log::log(kLoud, Level::Warn, "back to stderr");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "back to stderr\n");
  // Still one, because the removed receiver no longer gets records.
  EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
