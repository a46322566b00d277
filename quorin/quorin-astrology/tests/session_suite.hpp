#pragma once
// A test suite that shares one ephemeris session across its tests: opening it is the costly part.
#include <gtest/gtest.h>

#include <cmath>

#include "quorin_sky/session.hpp"
#include "quorin_core/constants.hpp"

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

// An angle difference brought into (−π, π].
inline double wrap_pi(double d) {
  using quorin_core::PI;
  d = std::fmod(d, 2 * PI);
  if (d > PI) d -= 2 * PI;
  if (d < -PI) d += 2 * PI;
  return d;
}

}  // namespace astrology_test
