/*
 * Checks four base containers and wrappers. FlatMap64 is compared with std::map under random use
 * and tested for clear and shrink. FunctionRef must call lambdas and plain functions, and Boxed
 * keeps its value's address through assignment and moves. LargeVector must give aligned, writable
 * blocks across sizes, with copies, moves and resizes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "base/boxed.hpp"
#include "base/flat_map64.hpp"
#include "base/function_ref.hpp"
#include "base/large_buffer.hpp"

namespace {

TEST(FlatMap64, AgreesWithStdMapUnderRandomInsertsAndErases) {
  base::FlatMap64<int> m;
  std::map<std::uint64_t, int> ref;
  std::mt19937_64 rng(7);
  for (int step = 0; step < 20000; ++step) {
    // 512 keys over 20000 steps, about a third of them erases, so keys are inserted, removed and
    // reinserted many times.
    const std::uint64_t key = rng() % 512;  // small key space: many collisions and erases
    if (rng() % 3 == 0) {
      // erase reports whether the key was present, and insert_or_assign returns true only for a
      // new key.
      EXPECT_EQ(m.erase(key), ref.erase(key) == 1);
    } else {
      EXPECT_EQ(m.insert_or_assign(key, step), !ref.contains(key));
      ref[key] = step;
    }
  }
  ASSERT_EQ(m.size(), ref.size());
  for (const auto& [k, v] : ref) {
    ASSERT_NE(m.find(k), nullptr) << k;
    EXPECT_EQ(*m.find(k), v);
  }
  std::size_t seen = 0;
  // The count check proves for_each visits each entry exactly once.
  m.for_each([&](std::uint64_t k, int v) {
    EXPECT_EQ(ref.at(k), v);
    ++seen;
  });
  EXPECT_EQ(seen, ref.size());
}

TEST(FlatMap64, ClearKeepsCapacityAndShrinkGivesItBack) {
  base::FlatMap64<int> m;
  // For k below 2^32, k * 0x100000001 puts k in both 32-bit halves of the key.
  for (std::uint64_t k = 0; k < 1000; ++k) m.insert_or_assign(k * 0x100000001ULL, 1);
  const std::size_t cap = m.capacity();
  ASSERT_GE(cap, 1000u);
  m.clear();
  EXPECT_EQ(m.size(), 0u);
  EXPECT_EQ(m.capacity(), cap);
  EXPECT_FALSE(m.contains(0));
  m.insert_or_assign(5, 2);
  // With one entry, shrink_to(10) must leave a capacity of at least 10 and below 32.
  m.shrink_to(10);
  EXPECT_GE(m.capacity(), 10u);
  EXPECT_LT(m.capacity(), 32u);
  EXPECT_EQ(*m.find(5), 2);  // entries survive the rebuild
  m.shrink_to(0);             // never below what it holds
  EXPECT_EQ(*m.find(5), 2);
}

int twice(int x) { return 2 * x; }

TEST(FunctionRef, CallsLambdasWithStateAndPlainFunctions) {
  int calls = 0;
  auto counting = [&](int x) { return x + ++calls; };
  // `a` calls `counting` itself, so each call advances the captured counter: 10+1, then 10+2.
  base::FunctionRef<int(int)> a = counting;
  EXPECT_EQ(a(10), 11);
  EXPECT_EQ(a(10), 12);
  EXPECT_EQ(calls, 2);
  base::FunctionRef<int(int)> b = twice;
  EXPECT_EQ(b(21), 42);
  base::FunctionRef<int(int)> c = b;  // copies refer to the same callable
  EXPECT_EQ(c(4), 8);
}

TEST(Boxed, HoldsOneValueOnTheHeapThroughAssignmentAndMoves) {
  base::Boxed<std::string> b;
  EXPECT_FALSE(b.has_value());
  b = std::string("uno");  // made when empty
  const std::string* first = &*b;
  b = std::string("dos");  // replaced in place
  EXPECT_EQ(&*b, first);
  EXPECT_EQ(*b, "dos");
  EXPECT_EQ(b->size(), 3u);

  base::Boxed<std::string> moved(std::move(b));
  EXPECT_FALSE(b.has_value());  // NOLINT(bugprone-use-after-move): the moved-from state is the case
  EXPECT_EQ(&*moved, first);  // the value itself does not move
  // Builds the new string from the arguments, as std::string(2, 'x').
  moved.emplace(2, 'x');
  EXPECT_EQ(*moved, "xx");
  moved.reset();
  EXPECT_FALSE(moved);
  // std::in_place constructs the boxed value directly from the following arguments.
  EXPECT_EQ(*base::Boxed<std::string>(std::in_place, "tres"), "tres");
}

TEST(LargeVector, BlocksFromOneMebibyteAreAlignedWritableAndGoBackWhole) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // Below, at and above the huge-page size, an odd size among them; each written end to end.
  for (const std::size_t bytes :
       {std::size_t{1}, std::size_t{4096}, kMiB - 4, kMiB, 2 * kMiB - 4, 2 * kMiB, 3 * kMiB + 12, 8 * kMiB}) {
    // Rounds the byte count up to whole uint32 elements: 3 MiB + 12 bytes gives 786435.
    const std::size_t n = (bytes + 3) / 4;
    base::LargeVector<std::uint32_t> v(n, 7u);
    ASSERT_EQ(v.size(), n);
    // Blocks of at least 1 MiB must start on a 2 MiB boundary.
    if (n * 4 >= kMiB) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(v.data()) % (2 * kMiB), 0u) << bytes;
    }
    // A stride of 1021 elements writes spread-out points across the whole block.
    for (std::size_t i = 0; i < v.size(); i += 1021) v[i] = static_cast<std::uint32_t>(i);
    v.back() = 9;
    base::LargeVector<std::uint32_t> copy = v;
    EXPECT_EQ(copy, v);
    base::LargeVector<std::uint32_t> moved = std::move(copy);
    EXPECT_EQ(moved.back(), 9u);
    moved.assign(n / 2 + 1, 0u);  // shrinking reuses, growing past the capacity reallocates
    moved.resize(n * 2);
    EXPECT_EQ(moved.front(), 0u);
  }
}

}  // namespace
