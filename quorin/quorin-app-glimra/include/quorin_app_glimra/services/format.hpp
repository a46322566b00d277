#pragma once
// Short texts the views draw: body abbreviations and angles as degrees and minutes.
#include <string>
#include <string_view>

namespace quorin_app_glimra::format {

// The three-letter Spanish abbreviation of a body or angle key ("sun" → "Sol", "desc" → "Dsc"),
// compared exactly; "·" for any other key.
std::string_view simbolo_cuerpo(std::string_view key);

// The angle's size as degrees right-aligned in two columns and zero-padded minutes: 5.5 and −5.5
// give " 5°30'", 359.99 gives "359°59'". NaN counts as 0; huge values saturate.
std::string fmt_dms(double degrees);

}  // namespace quorin_app_glimra::format
