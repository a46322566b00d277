/*
 * Checks accented Latin, Greek final sigma, a mapping that lengthens text, and empty input.
 */
#include "unicase/unicase.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Unicase, LowerUsesTheFullMappings) {
  EXPECT_EQ(unicase::lower("ÁRBOL Ñandú"), "árbol ñandú");
  EXPECT_EQ(unicase::lower("ΟΔΟΣ"), "οδος");  // final sigma
  EXPECT_EQ(unicase::lower("İ"), "i\u0307");   // grows
  EXPECT_EQ(unicase::lower(""), "");
}

}  // namespace
