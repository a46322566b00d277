#pragma once
// The engine's one error type: every failed computation step reports through it.
#include <string>
#include <string_view>
#include <variant>

#include "base/variant_error.hpp"
#include "quorin_model/chart.hpp"

namespace quorin_engine {

// The name printed before every backend failure text.
inline constexpr std::string_view BACKEND_NAME = "quorin-engine";

struct EngineErrorKinds {
  // Kept for the external-backend build; nothing in this program returns it.
  struct BridgeUnavailable {
    friend bool operator==(const BridgeUnavailable&, const BridgeUnavailable&) = default;
  };
  struct Model {
    quorin_model::ModelError error;
    friend bool operator==(const Model&, const Model&) = default;
  };
  // A failed computation step, with its text ("NatalChart::compute: …").
  struct Backend {
    std::string text;
    friend bool operator==(const Backend&, const Backend&) = default;
  };
  // Kept for chart kinds without a computation; nothing in this program returns it.
  struct UnsupportedKind {
    quorin_model::ChartKind kind;
    friend bool operator==(const UnsupportedKind&, const UnsupportedKind&) = default;
  };
  using Value = std::variant<BridgeUnavailable, Model, Backend, UnsupportedKind>;
};

class EngineError : public base::VariantError<EngineErrorKinds> {
 public:
  static EngineError bridge_unavailable() { return EngineError(BridgeUnavailable{}); }
  static EngineError model(quorin_model::ModelError e) { return EngineError(Model{std::move(e)}); }
  static EngineError backend(std::string text) { return EngineError(Backend{std::move(text)}); }
  static EngineError unsupported_kind(quorin_model::ChartKind k) { return EngineError(UnsupportedKind{k}); }

  // Validation errors of a stored chart arrive as `Model`.
  EngineError(quorin_model::ModelError e) : VariantError(Model{std::move(e)}) {}  // NOLINT: like From

  std::string display() const;

 private:
  using VariantError::VariantError;
};

}  // namespace quorin_engine
