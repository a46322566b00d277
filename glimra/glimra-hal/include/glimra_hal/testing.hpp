#pragma once
// For tests: a suite that opens one headless GPU stack for all its tests, since opening one per
// test would cost more than most tests do on the software rasteriser.
#include <gtest/gtest.h>

#include "glimra_hal/hal.hpp"

namespace glimra_hal::testing {

class HalSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { hal_ = new Hal(*Hal::new_inner()); }
  static void TearDownTestSuite() {
    delete hal_;
    hal_ = nullptr;
  }
  gpu::Device& device() { return *hal_->device; }
  gpu::Queue& queue() { return *hal_->queue; }

  static inline Hal* hal_ = nullptr;
};

}  // namespace glimra_hal::testing
