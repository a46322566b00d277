/*
 * Keeps the wheel-direction policy in two relaxed atomic flags and maps direction words to a
 * SentidoRueda by exact lookup in two fixed word tables.
 */
#include "glimra_entrada/rueda.hpp"

#include <array>
#include <atomic>

namespace glimra_entrada {

namespace {
// Static initialisation to false makes both devices classic until fijar_politica_rueda first runs.
std::atomic<bool> mouse_natural{false};
std::atomic<bool> touchpad_natural{false};
}  // namespace

std::pair<bool, bool> politica_rueda() {
  return {mouse_natural.load(std::memory_order_relaxed), touchpad_natural.load(std::memory_order_relaxed)};
}

void fijar_politica_rueda(bool mouse, bool touchpad) {
  mouse_natural.store(mouse, std::memory_order_relaxed);
  touchpad_natural.store(touchpad, std::memory_order_relaxed);
}

// The natural table is searched first, but the two tables share no word, so the order never
// changes the answer; "Natural" or " natural" match nothing and give none.
std::optional<SentidoRueda> SentidoRueda::desde_id(std::string_view word) {
  static constexpr std::array<std::string_view, 4> natural{"natural", "reverso", "invertido", "invertida"};
  static constexpr std::array<std::string_view, 5> clasico{"clasico", "clásico", "directo", "no-reverso", "no_reverso"};
  for (std::string_view w : natural)
    if (word == w) return SentidoRueda::Natural;
  for (std::string_view w : clasico)
    if (word == w) return SentidoRueda::Clasico;
  return std::nullopt;
}

}  // namespace glimra_entrada
