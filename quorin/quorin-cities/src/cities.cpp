#include "quorin_cities/cities.hpp"

#include <array>
#include <cstdint>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "detail.hpp"

namespace quorin_cities {
namespace detail {
namespace {

// Unsigned 32-bit decimal with an optional leading '+'; anything else reads as 0.
std::uint32_t parse_population(std::string_view t) {
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  if (t.empty()) return 0;
  std::uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    if (v > UINT32_MAX) return 0;
  }
  return static_cast<std::uint32_t>(v);
}

// Replacement of the Latin-1 letters U+00C0..U+00FF that fold, or null; indexed by cp - 0xC0.
constexpr std::array<const char*, 64> kLatin1Fold = [] {
  std::array<const char*, 64> t{};
  t[0xDF - 0xC0] = "ss";
  for (int c = 0xE0; c <= 0xE5; ++c) t[c - 0xC0] = "a";
  t[0xE7 - 0xC0] = "c";
  for (int c = 0xE8; c <= 0xEB; ++c) t[c - 0xC0] = "e";
  for (int c = 0xEC; c <= 0xEF; ++c) t[c - 0xC0] = "i";
  t[0xF1 - 0xC0] = "n";
  for (int c = 0xF2; c <= 0xF6; ++c) t[c - 0xC0] = "o";
  for (int c = 0xF9; c <= 0xFC; ++c) t[c - 0xC0] = "u";
  return t;
}();

}  // namespace

std::vector<City> parse_table(std::string_view text) {
  std::vector<City> out;
  out.reserve(text.size() / 48);
  std::size_t pos = 0;
  while (pos <= text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view row = text.substr(pos, end - pos);
    pos = end + 1;

    std::array<std::string_view, 6> f;
    std::size_t n = 0;
    while (n < f.size()) {
      auto tab = row.find('\t');
      f[n++] = row.substr(0, tab);
      if (tab == std::string_view::npos) break;
      row.remove_prefix(tab + 1);
    }
    if (n < f.size()) continue;
    auto lat = base::parse_f64(f[2]);
    auto lon = base::parse_f64(f[3]);
    if (!lat || !lon || f[0].empty() || f[5].empty()) continue;
    out.push_back(City{f[0], f[1], f[5], *lat, *lon, parse_population(f[4])});
  }
  return out;
}

// Byte by byte: ASCII capitals never occur inside a multi-byte sequence and 0xC3 never is a
// continuation byte, so on valid UTF-8 this is the character-wise fold, and malformed bytes
// pass through unchanged instead of being dropped or replaced.
void fold_into(std::string_view s, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 'A' && b <= 'Z') {
      out += static_cast<char>(b - 'A' + 'a');
      continue;
    }
    if (b == 0xC3 && i + 1 < s.size()) {
      const auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0x80 && next <= 0xBF) {
        if (const char* r = kLatin1Fold[next - 0x80]) {
          out += r;
          ++i;
          continue;
        }
      }
    }
    out += static_cast<char>(b);
  }
}

}  // namespace detail

std::string City::label() const {
  std::string s;
  s.reserve(name.size() + 2 + country.size());
  s.append(name).append(", ").append(country);
  return s;
}

const std::vector<City>& all() {
  static const std::vector<City> cities = detail::parse_table(detail::embedded_table());
  return cities;
}

std::u32string fold_char(char32_t c) {
  if (c >= 0xC0 && c <= 0xFF)
    if (const char* r = detail::kLatin1Fold[c - 0xC0]) {
      std::u32string s;
      for (; *r; ++r) s += static_cast<char32_t>(*r);
      return s;
    }
  return std::u32string(1, c);
}

std::string fold(std::string_view text) {
  std::string out;
  detail::fold_into(text, out);
  return out;
}

std::vector<const City*> search(std::string_view query, std::size_t limit) {
  const auto& cities = all();
  std::vector<const City*> out;
  if (limit == 0) return out;
  // A broken byte sequence would otherwise match the first byte of every accented letter;
  // read it as U+FFFD, which no name holds.
  std::string repaired;
  if (!base::is_valid_utf8(query)) {
    for (std::size_t pos = 0; pos < query.size();) base::append_utf8(repaired, base::next_code_point(query, pos));
    query = repaired;
  }
  const std::string q = fold(query);
  if (q.empty()) {
    for (std::size_t i = 0; i < cities.size() && out.size() < limit; ++i) out.push_back(&cities[i]);
    return out;
  }
  // One list per rank, each in table order: the same as a stable sort by rank, and no list
  // needs more than `limit` entries.
  std::array<std::vector<const City*>, 3> ranked;
  std::string name;
  for (const City& c : cities) {
    detail::fold_into(c.name, name);
    std::size_t rank;
    if (name == q)
      rank = 0;
    else if (name.starts_with(q))
      rank = 1;
    else if (name.find(q) != std::string::npos)
      rank = 2;
    else
      continue;
    if (ranked[rank].size() < limit) ranked[rank].push_back(&c);
  }
  for (const auto& group : ranked)
    for (const City* c : group) {
      if (out.size() == limit) return out;
      out.push_back(c);
    }
  return out;
}

}  // namespace quorin_cities
