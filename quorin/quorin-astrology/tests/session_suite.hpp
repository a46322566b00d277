#pragma once
// A test suite that shares one ephemeris session across its tests: opening it is the costly part.
#include <gtest/gtest.h>

#include <cmath>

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

// An angle difference brought into (−π, π].
inline double wrap_pi(double d) {
  constexpr double pi = 3.141592653589793;
  d = std::fmod(d, 2 * pi);
  if (d > pi) d -= 2 * pi;
  if (d < -pi) d += 2 * pi;
  return d;
}

}  // namespace astrology_test
