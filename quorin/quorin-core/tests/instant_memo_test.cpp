#include "quorin_core/instant_memo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Memo = quorin_core::InstantMemo<double, 2>;

// Dates that compare equal as numbers but not as bits are different keys; a NaN key is found
// again (a comparison of the doubles would never match it).
TEST(InstantMemo, KeysAreTheExactBits) {
  Memo memo;
  int calls = 0;
  const auto f = [&calls] { return static_cast<double>(++calls); };
  EXPECT_EQ(memo.get(Memo::key(0.0, 1.0), f), 1.0);
  EXPECT_EQ(memo.get(Memo::key(-0.0, 1.0), f), 2.0);
  EXPECT_EQ(memo.get(Memo::key(0.0, 1.0), f), 1.0);
  EXPECT_EQ(memo.get(Memo::key(-0.0, 1.0), f), 2.0);
  EXPECT_EQ(calls, 2);

  Memo nan_memo;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(nan_memo.get(Memo::key(nan, 0.0, 7), f), 3.0);
  EXPECT_EQ(nan_memo.get(Memo::key(nan, 0.0, 7), f), 3.0);
  EXPECT_EQ(nan_memo.get(Memo::key(nan, 0.0, 8), f), 4.0);  // the third part of the key counts
}

TEST(InstantMemo, TheOldestEntryMakesRoom) {
  Memo memo;
  memo.put(Memo::key(1.0, 0.0), 10.0);
  memo.put(Memo::key(2.0, 0.0), 20.0);
  memo.put(Memo::key(3.0, 0.0), 30.0);
  EXPECT_EQ(memo.find(Memo::key(1.0, 0.0)), nullptr);
  ASSERT_NE(memo.find(Memo::key(2.0, 0.0)), nullptr);
  EXPECT_EQ(*memo.find(Memo::key(2.0, 0.0)), 20.0);
  EXPECT_EQ(*memo.find(Memo::key(3.0, 0.0)), 30.0);
}

}  // namespace
