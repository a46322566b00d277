#include "float_forms.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorin_render::detail {

namespace {

bool append_non_finite(std::string& out, float v) {
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return true;
  }
  return false;
}

}  // namespace

void append_short_f32(std::string& out, float v) {
  if (append_non_finite(out, v)) return;
  char buf[64];  // the longest fixed form of an f32 is about 50 characters
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, res.ptr);
}

std::string short_f32(float v) {
  std::string s;
  append_short_f32(s, v);
  return s;
}

void append_f2(std::string& out, float v) {
  if (append_non_finite(out, v)) return;
  char buf[64];
  // Widening to double is exact; glibc then rounds the exact value with ties to even.
  int n = std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(v));
  out.append(buf, static_cast<std::size_t>(n));
}

}  // namespace quorin_render::detail
