#pragma once
// The key that joins a computed chart to the interpretation corpus: a planet in a sign, a planet
// in a house, or an aspect between two bodies. Passages are filed under one key each and found by
// key equality, so every place that builds a key must produce the same text form for the same
// placement: "mars·virgo", "mars@c6", "mars square saturn".
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/json.hpp"

namespace quorin_corpus {

class CombinacionId {
 public:
  struct PlanetaSigno {
    std::string planeta;
    std::string signo;
    friend bool operator==(const PlanetaSigno&, const PlanetaSigno&) = default;
  };
  struct PlanetaCasa {
    std::string planeta;
    std::uint8_t casa = 0;
    friend bool operator==(const PlanetaCasa&, const PlanetaCasa&) = default;
  };
  // `a` sorts byte-wise before `b` or equals it, so an aspect has one key whichever body was
  // named first. Whoever builds one directly must keep that order.
  struct Aspecto {
    std::string a;
    std::string aspecto;
    std::string b;
    friend bool operator==(const Aspecto&, const Aspecto&) = default;
  };
  using Value = std::variant<PlanetaSigno, PlanetaCasa, Aspecto>;

  template <class V>
    requires std::is_constructible_v<Value, V&&>
  CombinacionId(V&& v) : value_(std::forward<V>(v)) {}  // NOLINT: implicit by design

  static CombinacionId planeta_signo(std::string_view planeta, std::string_view signo) {
    return PlanetaSigno{std::string(planeta), std::string(signo)};
  }

  // Reads the text form; separators are tried in the order "·", "/", "@c", then three words.
  // Errors: "casa inválida en '{}'" and "combinación no reconocida: '{}'" with the trimmed input.
  static std::expected<CombinacionId, std::string> from_str(std::string_view text);

  // The text form.
  std::string display() const;

  // Stored as one string, its text form; a string that does not read fails with the parse error
  // text as the message.
  void write_json(base::json::Writer& w) const { w.string(display()); }
  static std::expected<CombinacionId, base::json::Error> read_json(const base::json::Value& v);

  const Value& value() const { return value_; }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&value_);
  }

  friend bool operator==(const CombinacionId&, const CombinacionId&) = default;

 private:
  Value value_;
};

}  // namespace quorin_corpus

template <>
struct fmt::formatter<quorin_corpus::CombinacionId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const quorin_corpus::CombinacionId& k, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(k.display(), ctx);
  }
};
