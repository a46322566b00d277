#pragma once
// The two number forms of the drawing output, for f32 values.
#include <cstddef>
#include <string>

namespace quorin_render::detail {

// Room for any finite f32 in the shortest fixed form (the longest is about 50 characters).
inline constexpr std::size_t kShortF32Max = 64;

// Shortest decimal that reads back to the same f32, never with an exponent ("1", "0.35", "-0",
// "NaN", "inf").
std::string short_f32(float v);
void append_short_f32(std::string& out, float v);
// The same written at `out` (room for kShortF32Max characters); returns the end. For finite values
// exactly the characters of std::to_chars in its shortest fixed form.
char* write_short_f32(char* out, float v);

// Exactly two decimals of the exact f32 value, ties to even ("12.50", "0.12", "-0.00").
void append_f2(std::string& out, float v);

}  // namespace quorin_render::detail
