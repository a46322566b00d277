/*
 * Looks up essential dignities from a fixed table of domicile, exaltation, detriment and fall
 * signs for the Sun through Saturn. Row lookup is by the numeric value of the body, and each sign
 * test is reduced modulo 12.
 */
#include "dignity.hpp"

#include <array>

namespace quorin_engine::dignity {
namespace {

using quorin_sky::Body;

// Zodiac sign indices 0 (Aries) to 11 (Pisces), in the order `sign_key` uses.
enum Sign : std::uint32_t { Ari, Tau, Gem, Can, Leo, Vir, Lib, Sco, Sag, Cap, Aqu, Pis };

// Fills the second slot of a body with one domicile or detriment. It never equals `sign % 12`, so
// it never matches.
constexpr std::uint32_t None = 99;

struct Row {
  std::array<std::uint32_t, 2> domicile;
  std::uint32_t exaltation;
  std::array<std::uint32_t, 2> detriment;
  std::uint32_t fall;
};

// Rows are indexed by the Body value, so the first seven Body values must be Sun … Saturn in the
// order below. Any larger value gets nullptr.
const Row* row(Body b) {
  static constexpr std::array<Row, 7> kRows{{
      {{Leo, None}, Ari, {Aqu, None}, Lib},            // Sun
      {{Can, None}, Tau, {Cap, None}, Sco},            // Moon
      {{Gem, Vir}, Vir, {Sag, Pis}, Pis},  // Mercury
      {{Tau, Lib}, Pis, {Sco, Ari}, Vir},  // Venus
      {{Ari, Sco}, Cap, {Lib, Tau}, Can},  // Mars
      {{Sag, Pis}, Can, {Gem, Vir}, Cap},  // Jupiter
      {{Cap, Aqu}, Lib, {Can, Leo}, Ari},  // Saturn
  }};
  const auto i = static_cast<std::size_t>(b);
  return i < kRows.size() ? &kRows[i] : nullptr;
}

bool in(const std::array<std::uint32_t, 2>& signs, std::uint32_t s) {
  for (std::uint32_t x : signs)
    if (x == s) return true;
  return false;
}

}  // namespace

// Any value outside the four cases falls through to the empty string.
std::string_view marker(Dignity d) {
  switch (d) {
    case Dignity::Domicile: return "+";
    case Dignity::Exaltation: return "·";
    case Dignity::Detriment: return "\u2212";
    case Dignity::Fall: return "*";
  }
  return "";
}

// Domicile is tested before exaltation and detriment before fall. For example, Mercury in Virgo
// (5) is both domicile and exaltation and yields Domicile, and Mercury in Pisces (11) yields
// Detriment, not Fall. A sign of 17 is read as 17 % 12 = 5.
std::optional<Dignity> essential_dignity(quorin_sky::Body body, std::uint32_t sign) {
  const Row* r = row(body);
  if (r == nullptr) return std::nullopt;
  const std::uint32_t s = sign % 12;
  if (in(r->domicile, s)) return Dignity::Domicile;
  if (in(r->detriment, s)) return Dignity::Detriment;
  if (s == r->exaltation) return Dignity::Exaltation;
  if (s == r->fall) return Dignity::Fall;
  return std::nullopt;
}

}  // namespace quorin_engine::dignity
