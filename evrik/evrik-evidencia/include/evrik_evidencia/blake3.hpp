#pragma once
// BLAKE3, unkeyed, 32-byte output: the content hash behind every identifier of the belief
// library. Portable code written from the published algorithm (no SIMD paths: identifiers are
// hashed from small records, and one code path is one thing to get right).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace evrik_evidencia {

using Digest = std::array<std::uint8_t, 32>;

Digest hash(std::span<const std::uint8_t> bytes);
Digest hash(std::string_view bytes);

}  // namespace evrik_evidencia
