// BASE_TRY must stay clean under the strictest warnings a module might turn on.
#pragma GCC diagnostic error "-Wpedantic"
#pragma GCC diagnostic error "-Wshadow"

#include "base/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Wide {
  Wide(std::string m) : message(std::move(m)) {}  // NOLINT: the implicit widening BASE_TRY relies on
  std::string message;
};

std::expected<int, std::string> half(int v) {
  if (v % 2 != 0) return std::unexpected("odd " + std::to_string(v));
  return v / 2;
}

std::expected<void, std::string> positive(int v) {
  if (v <= 0) return std::unexpected(std::string("not positive"));
  return {};
}

// Nested and repeated uses in one scope, a void result, a move-only value, a wider error type.
std::expected<int, Wide> quarter(int v) {
  BASE_TRY(positive(v));
  int q = BASE_TRY(half(BASE_TRY(half(v))));
  auto owned = BASE_TRY((std::expected<std::unique_ptr<int>, std::string>(std::make_unique<int>(q))));
  return *owned;
}

TEST(Result, TryPropagatesTheFirstErrorAndYieldsTheValue) {
  EXPECT_EQ(quarter(12).value(), 3);
  EXPECT_EQ(quarter(6).error().message, "odd 3");
  EXPECT_EQ(quarter(5).error().message, "odd 5");
  EXPECT_EQ(quarter(-4).error().message, "not positive");
}

}  // namespace
