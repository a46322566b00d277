/*
 * Reads and prints the text form of chart combination keys. from_str trims the input and tries the
 * separators in a fixed order, so the first one found decides the kind; only when none matches is
 * the text split into three words as an aspect, with the two bodies put in byte order. display
 * writes each kind back with "·", "@c" or single spaces, so "mars/virgo" reads and prints as
 * "mars·virgo". read_json takes a string and hands it to from_str, so JSON and qobj share one
 * grammar.
 */
#include "quorin_corpus/combinacion.hpp"

#include <fmt/format.h>

#include <optional>
#include <vector>

#include "base/result.hpp"
#include "base/text.hpp"

namespace quorin_corpus {

namespace {

// The UTF-8 encoding of U+00B7 is two bytes, and find and the split length below work on those
// bytes.
constexpr std::string_view kMiddleDot = "\u00B7";

// Rust's u8 grammar: an optional '+', then one or more ASCII digits, at most 255.
std::optional<std::uint8_t> parse_u8(std::string_view s) {
  // Examples: "+12" gives 12, "007" gives 7, while "", "+" and "-1" give nothing.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Checking after each digit stops a long digit string before the unsigned can wrap; "256"
    // fails on its third digit.
    if (v > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(v);
}

// Splits at runs of Unicode white space; the text is already trimmed, but empty texts give no words.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t pos = 0, start = std::string_view::npos;
  while (pos < s.size()) {
    // The byte offset from before decoding, so every word is cut on a code-point boundary.
    const std::size_t at = pos;
    const char32_t c = base::next_code_point(s, pos);
    if (base::is_unicode_whitespace(c)) {
      // Runs of several spaces close a word only once, so "mars  square saturn" still gives three
      // words.
      if (start != std::string_view::npos) out.push_back(s.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) out.push_back(s.substr(start));
  return out;
}

std::pair<std::string, std::string> split_trimmed(std::string_view s, std::size_t at, std::size_t sep_len) {
  // Either half may come out empty: "·virgo" gives an empty planet.
  return {std::string(base::trim(s.substr(0, at))), std::string(base::trim(s.substr(at + sep_len)))};
}

}  // namespace

std::expected<CombinacionId, std::string> CombinacionId::from_str(std::string_view text) {
  const std::string_view input = base::trim(text);
  if (const auto at = input.find(kMiddleDot); at != std::string_view::npos) {
    auto [p, s] = split_trimmed(input, at, kMiddleDot.size());
    return PlanetaSigno{std::move(p), std::move(s)};
  }
  if (const auto at = input.find('/'); at != std::string_view::npos) {
    auto [p, s] = split_trimmed(input, at, 1);
    return PlanetaSigno{std::move(p), std::move(s)};
  }
  // Any value from 0 to 255 reads here, as in "mars@c13".
  if (const auto at = input.find("@c"); at != std::string_view::npos) {
    auto [p, h] = split_trimmed(input, at, 2);
    const auto casa = parse_u8(h);
    if (!casa) return std::unexpected(fmt::format("casa inválida en '{}'", input));
    return PlanetaCasa{std::move(p), *casa};
  }
  const auto w = words(input);
  if (w.size() != 3) return std::unexpected(fmt::format("combinación no reconocida: '{}'", input));
  // std::string_view compares as unsigned bytes, which is the order the invariant asks for.
  const bool swap = w[2] < w[0];
  return Aspecto{std::string(swap ? w[2] : w[0]), std::string(w[1]), std::string(swap ? w[0] : w[2])};
}

std::string CombinacionId::display() const {
  struct Visitor {
    std::string operator()(const PlanetaSigno& k) const { return k.planeta + std::string(kMiddleDot) + k.signo; }
    std::string operator()(const PlanetaCasa& k) const { return fmt::format("{}@c{}", k.planeta, k.casa); }
    std::string operator()(const Aspecto& k) const { return k.a + " " + k.aspecto + " " + k.b; }
  };
  return std::visit(Visitor{}, value_);
}

// A value that is not a string fails inside BASE_TRY; a string that does not parse carries
// from_str's message.
std::expected<CombinacionId, base::json::Error> CombinacionId::read_json(const base::json::Value& v) {
  auto s = BASE_TRY(base::json::read_string(v));
  auto k = from_str(s);
  if (!k) return std::unexpected(base::json::error_after(v, std::move(k).error()));
  return std::move(*k);
}

}  // namespace quorin_corpus
