/*
 * Turns a SkyError into text in two forms: display gives a sentence for users, and debug gives the
 * alternative's name with its fields. Both visit the variant from value() with one generic lambda.
 * Its if constexpr chain picks a branch per alternative type at compile time, and the final else
 * takes any alternative not named before it.
 */
#include "quorin_sky/error.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "base/text.hpp"

namespace quorin_sky {

std::string SkyError::display() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, InvalidCivilTime>) {
          return "invalid civil time: " + v.text;
        } else if constexpr (std::is_same_v<V, InvalidIso8601>) {
          return "invalid ISO 8601 timestamp: " + v.text;
        } else if constexpr (std::is_same_v<V, Time>) {
          // The wrapped time error supplies the rest of the sentence through its own display.
          return "time conversion failed: " + v.error.display();
        } else if constexpr (std::is_same_v<V, Ephemeris>) {
          return "ephemeris backend failed: " + v.error.display();
        } else if constexpr (std::is_same_v<V, UnsupportedBody>) {
          // The body is shown by its table name, e.g. Ceres, and the reason is the message text
          // the session passed in.
          return fmt::format("body {} is not supported by the active backend: {}", to_string(v.body), v.reason);
        } else if constexpr (std::is_same_v<V, ObserverRequired>) {
          return "this operation requires an Observer but none was supplied";
        } else {
          return "this operation requires an SPK planetary kernel; session was opened without one";
        }
      },
      value());
}

std::string SkyError::debug() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, InvalidCivilTime>) {
          return "InvalidCivilTime(" + base::debug_str(v.text) + ")";
        } else if constexpr (std::is_same_v<V, InvalidIso8601>) {
          return "InvalidIso8601(" + base::debug_str(v.text) + ")";
        } else if constexpr (std::is_same_v<V, Time>) {
          return "Time(" + v.error.debug() + ")";
        } else if constexpr (std::is_same_v<V, Ephemeris>) {
          return "Ephemeris(" + v.error.debug() + ")";
        } else if constexpr (std::is_same_v<V, UnsupportedBody>) {
          // The doubled braces are fmt escapes, giving text such as UnsupportedBody { body: Ceres,
          // reason: ... } with the reason in its debug_str form.
          return fmt::format("UnsupportedBody {{ body: {}, reason: {} }}", to_string(v.body),
                             base::debug_str(v.reason));
        } else if constexpr (std::is_same_v<V, ObserverRequired>) {
          return "ObserverRequired";
        } else {
          return "SpkRequired";
        }
      },
      value());
}

}  // namespace quorin_sky
