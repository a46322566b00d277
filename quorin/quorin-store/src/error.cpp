/*
 * Renders a StoreError as one line of text, prefixing each kind with its name and reusing the
 * display of wrapped lower errors.
 */
#include "quorin_store/store.hpp"

namespace quorin_store {

std::string StoreError::display() const {
  struct V {
    std::string operator()(const Sqlite& e) const { return "sqlite: " + e.message; }
    std::string operator()(const Json& e) const { return "json: " + e.error.display(); }
    std::string operator()(const SchemaDowngrade& e) const {
      return "schema downgrade: db is at v" + std::to_string(e.found) + ", code expects v" + std::to_string(e.expected);
    }
    std::string operator()(const UlidDecode& e) const { return "ulid decode: " + e.error.display(); }
    std::string operator()(const ModelInvariant& e) const { return "model invariant: " + e.error.display(); }
    std::string operator()(const NotFound& e) const { return "not found: " + e.what; }
  };
  // std::visit needs an overload for every alternative of Value, so adding a kind without one here
  // stops compiling.
  return std::visit(V{}, value());
}

}  // namespace quorin_store
