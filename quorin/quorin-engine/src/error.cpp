#include "quorin_engine/error.hpp"

#include "fmt/format.h"

namespace quorin_engine {

// Spanish user-facing text for each error alternative. Model errors wrap the nested error's own
// text, backend errors are prefixed with BACKEND_NAME, and any other alternative is reported as a
// chart kind not yet implemented.
std::string EngineError::display() const {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, BridgeUnavailable>) {
          return "el puente al backend de astrología externo no está disponible: recompila el "
                 "programa con la feature de ese backend activada";
        } else if constexpr (std::is_same_v<T, Model>) {
          return "model: " + v.error.display();
        } else if constexpr (std::is_same_v<T, Backend>) {
          return fmt::format("{}: {}", BACKEND_NAME, v.text);
        } else {
          return fmt::format("kind {} todavía no implementado", quorin_model::to_string(v.kind));
        }
      },
      value());
}

}  // namespace quorin_engine
