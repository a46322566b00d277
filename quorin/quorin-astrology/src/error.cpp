/*
 * Renders each AstrologyError alternative as text by visiting the variant it holds. display()
 * gives a readable sentence, and debug() gives a constructor-like form naming the alternative.
 */
#include "quorin_astrology/error.hpp"

#include <type_traits>

#include "base/text.hpp"

namespace quorin_astrology::error {

std::string AstrologyError::display() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Sky>) {
          return "sky-layer error: " + v.error.display();
        } else if constexpr (std::is_same_v<V, HouseSystemUnavailable>) {
          return "house system unavailable here: " + std::string(v.reason);
        } else {
          return "body could not be computed: " + v.message;
        }
      },
      value());
}

std::string AstrologyError::debug() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, Sky>) {
          return "Sky(" + v.error.debug() + ")";
        } else if constexpr (std::is_same_v<V, HouseSystemUnavailable>) {
          // The string field goes through base::debug_str here, while display() inserts it as
          // plain text.
          return "HouseSystemUnavailable(" + base::debug_str(v.reason) + ")";
        } else {
          return "BodyUnavailable(" + base::debug_str(v.message) + ")";
        }
      },
      value());
}

}  // namespace quorin_astrology::error
