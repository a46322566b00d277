#pragma once
#include <expected>
#include <utility>

// Propagates the error of a std::expected to the caller, like `?`:
//   auto v = BASE_TRY(compute());
// The caller's error type must be constructible from the callee's.
#define BASE_TRY(...)                                                   \
  ({                                                                    \
    auto&& base_try_result_ = (__VA_ARGS__);                            \
    if (!base_try_result_.has_value())                                  \
      return std::unexpected(std::move(base_try_result_).error());      \
    std::move(base_try_result_).value();                                \
  })
