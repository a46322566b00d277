#pragma once
// The natal-chart cache: the eight most recently used natal charts, keyed by the stored birth
// data, settings and time offset, so that a redraw, another set of overlays or a return to an
// earlier tab does not touch the ephemeris again. Process-wide, safe from any thread; the lock is
// held only inside get and insert, never during a computation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "quorin_astrology/chart.hpp"
#include "quorin_model/birth_data.hpp"

namespace quorin_engine::natal_cache {

using SharedNatalChart = std::shared_ptr<const quorin_astrology::chart::NatalChart>;

// The hashed fields themselves travel with the hash: a hit compares them too, so two different
// births whose hashes collide can never be handed each other's chart.
struct CacheKey {
  std::uint64_t hash = 0;
  std::string fields;
  friend bool operator==(const CacheKey&, const CacheKey&) = default;
};

// The byte sequence of the key fields: date and time, offset from UTC, place, house system and
// zodiac names, ayanamsha, stored body keys, the four switches and the time offset. Names,
// birthplace label, time certainty and the orb table are not part of it.
std::string key_fields(const quorin_model::StoredBirthData& birth, const quorin_model::StoredChartConfig& settings,
                       std::int64_t offset_seconds);
// SipHash-1-3 (keys 0) of key_fields.
std::uint64_t key_for(const quorin_model::StoredBirthData& birth, const quorin_model::StoredChartConfig& settings,
                      std::int64_t offset_seconds);
CacheKey cache_key(const quorin_model::StoredBirthData& birth, const quorin_model::StoredChartConfig& settings,
                   std::int64_t offset_seconds);

// SipHash-1-3 with both keys 0.
std::uint64_t siphash13(const void* data, std::size_t len);

class Cache {
 public:
  static constexpr std::size_t CAPACITY = 8;

  explicit Cache(std::size_t capacity = CAPACITY) : capacity_(capacity) {}
  static Cache new_cache() { return Cache(CAPACITY); }

  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;
  Cache(Cache&& other) noexcept : entries_(std::move(other.entries_)), capacity_(other.capacity_) {}

  // On a hit the entry moves to the front and a new holder of its chart is returned.
  std::optional<SharedNatalChart> get(const CacheKey& key);
  // Replaces an entry with the same key, puts the new one in front and drops the least recently
  // used one beyond the capacity.
  void insert(const CacheKey& key, SharedNatalChart chart);

  std::size_t len() const;
  bool contains(const CacheKey& key) const;
  // The hashes, most recently used first.
  std::vector<std::uint64_t> hashes() const;

 private:
  struct Entry {
    CacheKey key;
    SharedNatalChart chart;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // most recently used first
  std::size_t capacity_;
};

// The process-wide cache, created empty on first use.
Cache& CACHE();

std::optional<SharedNatalChart> get(const CacheKey& key);
void insert(const CacheKey& key, SharedNatalChart chart);

}  // namespace quorin_engine::natal_cache
