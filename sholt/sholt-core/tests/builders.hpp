#pragma once
// Small builders shared by the tests.
#include <string>
#include <utility>

#include "sholt_core/config.hpp"

namespace sholt_test {

// A widget of that kind with no properties.
inline sholt_core::WidgetSpec spec(std::string kind) { return sholt_core::WidgetSpec{std::move(kind), {}}; }

}  // namespace sholt_test
