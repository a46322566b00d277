#pragma once
#include <string>
#include <string_view>

namespace quorin_evrik::detail {

// Unicode lower-casing with the full mappings.
std::string minusculas(std::string_view s);

}  // namespace quorin_evrik::detail
