#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace base {

// Seed mixed into every FlatMap64 hash: chosen at random once per process, so that key sets
// built from outside input cannot be tuned to collide.
std::uint64_t flat_map_seed();

// Hash map from u64 keys to values: open addressing with linear probing and backward-shift
// deletion, at most 7/8 full. `clear()` keeps the storage so that a map refilled every frame
// does not allocate; `shrink_to(n)` gives memory back. V must be default-constructible.
template <class V>
class FlatMap64 {
 public:
  FlatMap64() = default;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Entries the map can hold before it must grow.
  std::size_t capacity() const { return max_load(slots_.size()); }

  V* find(std::uint64_t key) {
    if (size_ == 0) return nullptr;
    for (std::size_t i = home(key);; i = (i + 1) & mask()) {
      if (!used_[i]) return nullptr;
      if (slots_[i].first == key) return &slots_[i].second;
    }
  }
  const V* find(std::uint64_t key) const { return const_cast<FlatMap64*>(this)->find(key); }
  bool contains(std::uint64_t key) const { return find(key) != nullptr; }

  // Inserts or overwrites; returns true when the key was new.
  bool insert_or_assign(std::uint64_t key, V value) {
    if (size_ + 1 > capacity()) rehash(grown_slots(size_ + 1));
    std::size_t i = home(key);
    for (; used_[i]; i = (i + 1) & mask()) {
      if (slots_[i].first == key) {
        slots_[i].second = std::move(value);
        return false;
      }
    }
    used_[i] = 1;
    slots_[i].first = key;
    slots_[i].second = std::move(value);
    ++size_;
    return true;
  }

  // Returns the value for the key, inserting a default one first when absent.
  V& operator[](std::uint64_t key) {
    if (V* v = find(key)) return *v;
    insert_or_assign(key, V{});
    return *find(key);
  }

  bool erase(std::uint64_t key) {
    if (size_ == 0) return false;
    std::size_t i = home(key);
    for (;; i = (i + 1) & mask()) {
      if (!used_[i]) return false;
      if (slots_[i].first == key) break;
    }
    // Backward shift: move later members of the probe run into the hole, no tombstones.
    for (std::size_t j = (i + 1) & mask(); used_[j]; j = (j + 1) & mask()) {
      const std::size_t h = home(slots_[j].first);
      const bool movable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
      if (movable) {
        slots_[i] = std::move(slots_[j]);
        i = j;
      }
    }
    used_[i] = 0;
    slots_[i].second = V{};
    --size_;
    return true;
  }

  // Removes every entry and keeps the storage.
  void clear() {
    for (std::size_t i = 0; i < used_.size(); ++i) {
      if (used_[i]) slots_[i].second = V{};
      used_[i] = 0;
    }
    size_ = 0;
  }

  void reserve(std::size_t n) {
    if (n > capacity()) rehash(grown_slots(n));
  }

  // Rebuilds the table at the smallest size that holds max(n, size()) entries.
  void shrink_to(std::size_t n) {
    const std::size_t want = grown_slots(n > size_ ? n : size_);
    if (want < slots_.size()) rehash(want);
  }

  template <class F>
  void for_each(F&& f) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (used_[i]) f(slots_[i].first, slots_[i].second);
  }

 private:
  static std::size_t max_load(std::size_t slots) { return slots - slots / 8; }
  static std::size_t grown_slots(std::size_t n) {
    if (n == 0) return 0;
    std::size_t s = 8;
    while (max_load(s) < n) s *= 2;
    return s;
  }
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(std::uint64_t key) const {
    // splitmix64 finaliser over the seeded key
    std::uint64_t z = key ^ seed_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<std::size_t>(z) & mask();
  }
  void rehash(std::size_t new_slots) {
    std::vector<std::pair<std::uint64_t, V>> old = std::move(slots_);
    std::vector<std::uint8_t> old_used = std::move(used_);
    slots_ = std::vector<std::pair<std::uint64_t, V>>(new_slots);
    used_ = std::vector<std::uint8_t>(new_slots, 0);
    size_ = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (!old_used[i]) continue;
      std::size_t j = home(old[i].first);
      while (used_[j]) j = (j + 1) & mask();
      used_[j] = 1;
      slots_[j] = std::move(old[i]);
      ++size_;
    }
  }

  std::vector<std::pair<std::uint64_t, V>> slots_;
  std::vector<std::uint8_t> used_;
  std::size_t size_ = 0;
  std::uint64_t seed_ = flat_map_seed();
};

}  // namespace base
