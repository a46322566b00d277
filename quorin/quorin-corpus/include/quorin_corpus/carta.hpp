#pragma once
// What the corpus reads from a computed chart: where each body stands and which aspects it makes.
#include <cstdint>
#include <string>

namespace quorin_corpus {

// A body in a sign and a house.
struct Colocacion {
  std::string planeta;  // body key
  std::string signo;    // "aries" … "pisces"
  std::uint8_t casa = 0;  // 1..12, or 0 when no house is known
  friend bool operator==(const Colocacion&, const Colocacion&) = default;
};

// An aspect between two bodies of a chart.
struct AspectoEnCarta {
  std::string a;        // first body key
  std::string aspecto;  // aspect key
  std::string b;        // second body key
  friend bool operator==(const AspectoEnCarta&, const AspectoEnCarta&) = default;
};

}  // namespace quorin_corpus
