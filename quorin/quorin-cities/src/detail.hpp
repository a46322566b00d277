#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quorin_cities/cities.hpp"

namespace quorin_cities::detail {

// The embedded table text (generated from the data set at build time).
std::string_view embedded_table();
std::size_t embedded_rows();

// Parses table text: rows split at line feeds, six TAB fields each; malformed rows are skipped.
std::vector<City> parse_table(std::string_view text);

// fold() into a reused buffer.
void fold_into(std::string_view text, std::string& out);

}  // namespace quorin_cities::detail
