#pragma once
// A test suite that shares one ephemeris session across its tests: opening it is the costly part.
#include <gtest/gtest.h>

#include "quorin_sky/session.hpp"

namespace astrology_test {

class SessionSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto s = quorin_sky::EphemerisSession::open({});
    ASSERT_TRUE(s) << s.error().display();
    session_ = new quorin_sky::EphemerisSession(std::move(*s));
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }

  static inline quorin_sky::EphemerisSession* session_ = nullptr;
};

}  // namespace astrology_test
