#pragma once
// Essential dignities of the seven classical bodies, with the marker the wheel shows.
#include <cstdint>
#include <optional>
#include <string_view>

#include "quorin_sky/body.hpp"

namespace quorin_engine::dignity {

enum class Dignity : std::uint8_t { Domicile, Exaltation, Detriment, Fall };

// "+", "·", "−" (U+2212), "*".
std::string_view marker(Dignity d);

// Tried in the order domicile, detriment, exaltation, fall; the sign index is taken modulo 12.
// Bodies other than the Sun to Saturn have none.
std::optional<Dignity> essential_dignity(quorin_sky::Body body, std::uint32_t sign);

}  // namespace quorin_engine::dignity
