#pragma once

// Fold ranges and enclosing block headers, from line indentation only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_widget_text_editor_core/buffer.hpp"

namespace glimra_widget_text_editor_core::plegado {

// (header line, last non-blank line of the block).
using Rango = std::pair<std::uint64_t, std::uint64_t>;

// Tabs advance to the next multiple of 4, spaces count 1; none for a blank line.
std::optional<std::uint64_t> sangria(std::string_view line);
bool hay_plegable_en(const Buffer& b, std::uint64_t line);
std::optional<Rango> plegable_desde(const Buffer& b, std::uint64_t line);
std::optional<Rango> plegable_en(const std::vector<Rango>& rangos, std::uint64_t line);
std::vector<Rango> plegables(std::vector<std::string> lines);
std::vector<std::uint64_t> cadena_de_bloques(const Buffer& b, std::uint64_t line, std::uint64_t limit);

}  // namespace glimra_widget_text_editor_core::plegado
