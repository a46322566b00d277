#pragma once
// The last few values of a pure function of an instant, remembered by the calling thread. A
// chart asks for the Earth and the nutation at the same instant once per body; the memo lets
// the first request do the work and the others reuse it. Entries are keyed by the exact bits of
// the arguments (so -0.0 and 0.0, or two NaNs of different payloads, are different keys) and a
// hit returns the very value the function gave, so results never depend on what was asked
// before. Each thread has its own slots: nothing is shared, nothing needs a lock.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quorin_core {

template <class Value, std::size_t Slots>
class InstantMemo {
 public:
  struct Key {
    std::uint64_t a = 0, b = 0, c = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  static Key key(double a, double b, std::uint64_t c = 0) {
    return {std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b), c};
  }

  const Value* find(const Key& k) const {
    for (std::size_t i = 0; i < used_; ++i)
      if (keys_[i] == k) return &values_[i];
    return nullptr;
  }

  // Replaces the oldest entry once all slots are used.
  const Value& put(const Key& k, const Value& v) {
    const std::size_t i = next_;
    keys_[i] = k;
    values_[i] = v;
    next_ = (next_ + 1) % Slots;
    if (used_ < Slots) ++used_;
    return values_[i];
  }

  // The value for `k`, computed by `f()` when it is not remembered. A copy, so that a later call
  // that reuses the slot cannot change what the caller holds.
  template <class F>
  Value get(const Key& k, F&& f) {
    if (const Value* hit = find(k)) return *hit;
    return put(k, f());
  }

 private:
  std::array<Key, Slots> keys_{};
  std::array<Value, Slots> values_{};
  std::size_t used_ = 0;
  std::size_t next_ = 0;
};

}  // namespace quorin_core
