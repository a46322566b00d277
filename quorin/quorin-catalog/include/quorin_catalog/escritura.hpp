#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorin_catalog/catalog.hpp"

namespace quorin_catalog::query::escritura {

using catalog::StarRecord;

// The record's 56 file bytes; the two padding bytes are always zero.
std::array<std::byte, catalog::RECORD_BYTES> bytes_de(const StarRecord& star);

// `count` random stars, uniform over the sphere, magnitudes in 2..18 (more faint than bright),
// ids 1..count; the same seed (up to its lowest bit) gives the same sky.
std::vector<StarRecord> cielo_sintetico(std::uint32_t count, std::uint64_t seed);

}  // namespace quorin_catalog::query::escritura
