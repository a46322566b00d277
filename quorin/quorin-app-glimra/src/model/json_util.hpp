#pragma once
// Shared by the record readers: stores a field reader's value or passes its error on.
#include <expected>
#include <utility>

#include "base/json.hpp"

namespace quorin_app_glimra::detail {

template <class T, class R>
std::expected<void, base::json::Error> into(T& field, R&& result) {
  if (!result) return std::unexpected(std::move(result).error());
  field = std::move(*result);
  return {};
}

}  // namespace quorin_app_glimra::detail
