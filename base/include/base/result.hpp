#pragma once
// The one way errors travel up in this code base: `std::expected<T, E>` results, propagated with
// BASE_TRY (Rust's `?`):
//
//   auto v = BASE_TRY(compute());   // v is compute()'s value; on an error the enclosing function
//   BASE_TRY(check());              // returns std::unexpected(that error) at once
//
// The enclosing function's error type must be constructible from the callee's. Write the early
// return by hand only where it changes the error (adds context, maps it to another kind).
//
// The macro is a GNU statement expression (g++ and clang): `__extension__` keeps -Wpedantic quiet
// and the local's name is unique per use, so nested uses don't shadow each other.
#include <expected>
#include <utility>

#define BASE_TRY_CONCAT_(a, b) a##b
#define BASE_TRY_NAME_(n) BASE_TRY_CONCAT_(base_try_result_, n)
#define BASE_TRY(...) BASE_TRY_WITH_(BASE_TRY_NAME_(__COUNTER__), __VA_ARGS__)
#define BASE_TRY_WITH_(name, ...)                                           \
  __extension__({                                                           \
    auto&& name = (__VA_ARGS__);                                            \
    if (!name.has_value()) return std::unexpected(std::move(name).error()); \
    std::move(name).value();                                                \
  })
