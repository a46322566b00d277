/*
 * Encodes birth data, chart settings and an offset into a byte string and hashes it with
 * SipHash-1-3 to key computed natal charts. A single process-wide cache holds these charts behind
 * a mutex, as a list ordered from most to least recently used. `get` moves a hit to the front, and
 * `insert` puts new entries at the front and trims the oldest beyond capacity.
 */
#include "natal_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "quorin_model/birth_data.hpp"

namespace quorin_engine::natal_cache {
namespace {

// Integers and doubles are written little-endian, so the byte string does not depend on the host's
// byte order.
void put_u64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_f64(std::string& out, double v) { put_u64(out, std::bit_cast<std::uint64_t>(v)); }
// A 0xFF byte ends each text so adjacent texts cannot run together. For example, "ab" then "c"
// differs from "a" then "bc".
void put_text(std::string& out, std::string_view s) {
  out.append(s);
  out.push_back(static_cast<char>(0xFF));
}
void put_bool(std::string& out, bool b) { out.push_back(b ? 1 : 0); }

// `b` must be between 1 and 63; a shift by 64 is undefined. The rounds use only 13, 16, 17, 21 and
// 32.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct SipState {
  std::uint64_t v0 = 0x736f6d6570736575ULL, v1 = 0x646f72616e646f6dULL, v2 = 0x6c7967656e657261ULL,
                v3 = 0x7465646279746573ULL;
  void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }
  // One round per word, so this is the "1" of SipHash-1-3.
  void compress(std::uint64_t m) {
    v3 ^= m;
    round();
    v0 ^= m;
  }
};

}  // namespace

// Reads whole 8-byte little-endian words, then a final word holding the leftover bytes with the
// low byte of `len` in its top byte. For example, an 11-byte input gives one whole word, then a
// word of 3 bytes plus 11 << 56. The 0xFF mix and three rounds finish the hash.
std::uint64_t siphash13(const void* data, std::size_t len) {
  const auto* p = static_cast<const unsigned char*>(data);
  SipState s;  // keys k0 = k1 = 0 leave the initial constants unchanged
  const std::size_t whole = len / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) {
    std::uint64_t m = 0;
    for (int b = 0; b < 8; ++b) m |= std::uint64_t{p[i + b]} << (8 * b);
    s.compress(m);
  }
  std::uint64_t last = std::uint64_t{len & 0xFF} << 56;
  for (std::size_t b = 0; b < len - whole; ++b) last |= std::uint64_t{p[whole + b]} << (8 * b);
  s.compress(last);
  s.v2 ^= 0xFF;
  for (int r = 0; r < 3; ++r) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Negative years and zone offsets keep their two's-complement bits through the unsigned casts.
std::string key_fields(const quorin_model::StoredBirthData& b, const quorin_model::StoredChartConfig& c,
                       std::int64_t offset_seconds) {
  std::string out;
  out.reserve(160);
  put_u32(out, static_cast<std::uint32_t>(b.year));
  put_u32(out, b.month);
  put_u32(out, b.day);
  put_u32(out, b.hour);
  put_u32(out, b.minute);
  put_f64(out, b.second);
  put_u32(out, static_cast<std::uint32_t>(b.tz_offset_minutes));
  put_f64(out, b.latitude_deg);
  put_f64(out, b.longitude_deg);
  put_f64(out, b.altitude_m);
  put_text(out, quorin_model::to_string(c.house_system));
  put_text(out, quorin_model::to_string(c.zodiac));
  // A presence flag comes before the ayanamsha text, so "absent" and "present" never encode the
  // same.
  put_u64(out, c.ayanamsha ? 1 : 0);
  if (c.ayanamsha) put_text(out, *c.ayanamsha);
  // The list length comes first, so list boundaries are unambiguous and the order of bodies
  // matters.
  put_u64(out, c.bodies.size());
  for (const std::string& key : c.bodies) put_text(out, key);
  put_bool(out, c.include_south_node);
  put_bool(out, c.include_lilith);
  put_bool(out, c.include_main_belt_asteroids);
  put_bool(out, c.include_fixed_stars);
  put_u64(out, static_cast<std::uint64_t>(offset_seconds));
  return out;
}

// Returns only the hash; `cache_key` also keeps the encoded fields in the key.
std::uint64_t key_for(const quorin_model::StoredBirthData& birth, const quorin_model::StoredChartConfig& settings,
                      std::int64_t offset_seconds) {
  const std::string f = key_fields(birth, settings, offset_seconds);
  return siphash13(f.data(), f.size());
}

CacheKey cache_key(const quorin_model::StoredBirthData& birth, const quorin_model::StoredChartConfig& settings,
                   std::int64_t offset_seconds) {
  CacheKey k;
  k.fields = key_fields(birth, settings, offset_seconds);
  k.hash = siphash13(k.fields.data(), k.fields.size());
  return k;
}

// Linear search under the lock; a hit is rotated to the front so it is evicted last.
std::optional<SharedNatalChart> Cache::get(const CacheKey& key) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) return std::nullopt;
  std::rotate(entries_.begin(), it, it + 1);
  return entries_.front().chart;
}

// An equal key is removed first, so a key appears at most once. Past capacity, the least recently
// used entries at the back are dropped.
void Cache::insert(const CacheKey& key, SharedNatalChart chart) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.key == key; });
  entries_.insert(entries_.begin(), Entry{key, std::move(chart)});
  if (entries_.size() > capacity_) entries_.resize(capacity_);
}

std::size_t Cache::len() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

bool Cache::contains(const CacheKey& key) const {
  std::lock_guard lock(mutex_);
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
}

// Hashes come out in recency order, most recent first.
std::vector<std::uint64_t> Cache::hashes() const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint64_t> out;
  for (const Entry& e : entries_) out.push_back(e.key.hash);
  return out;
}

// A function-local static, created once on first use; C++ makes that first initialization
// thread-safe.
Cache& CACHE() {
  static Cache cache = Cache::new_cache();
  return cache;
}

// Free functions acting on the single process-wide cache.
std::optional<SharedNatalChart> get(const CacheKey& key) { return CACHE().get(key); }
void insert(const CacheKey& key, SharedNatalChart chart) { CACHE().insert(key, std::move(chart)); }

}  // namespace quorin_engine::natal_cache
