#include "base/stable_hasher.hpp"

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace base {

namespace {
static_assert(sizeof(XXH3_state_t) <= 576, "StableHasher's state buffer is too small");
static_assert(alignof(XXH3_state_t) <= 64, "StableHasher's state buffer is under-aligned");
static_assert(std::endian::native == std::endian::little, "words are hashed in their little-endian byte order");

XXH3_state_t* state(unsigned char* p) { return reinterpret_cast<XXH3_state_t*>(p); }
}  // namespace

StableHasher::StableHasher() noexcept {
  // Zeroed first: the seeded reset compares against the previous seed to skip re-deriving its
  // secret, and an uninitialised seed field could match by chance.
  std::memset(state_, 0, sizeof state_);
  XXH3_64bits_reset_withSeed(state(state_), kSeed);
}

void StableHasher::flush() noexcept {
  if (pending_ == 0) return;
  XXH3_64bits_update(state(state_), buffer_, pending_ * sizeof(std::uint64_t));
  pending_ = 0;
}

void StableHasher::write_bytes(std::span<const std::byte> bytes) noexcept {
  flush();
  if (!bytes.empty()) XXH3_64bits_update(state(state_), bytes.data(), bytes.size());
}

std::uint64_t StableHasher::finish() const noexcept {
  // The seeded state holds no pointer to outside memory, so a byte copy is a valid state.
  alignas(64) unsigned char copy[kStateSize];
  std::memcpy(copy, state_, sizeof copy);
  if (pending_ != 0) XXH3_64bits_update(state(copy), buffer_, pending_ * sizeof(std::uint64_t));
  return XXH3_64bits_digest(state(copy));
}

std::uint64_t StableHasher::of_bytes(std::span<const std::byte> bytes) noexcept {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), kSeed);
}

}  // namespace base

#undef XXH_INLINE_ALL
