#pragma once
// Companions of the diagnosis: the study prompt, the split of a key into archetype components
// with weaker evidence derived from them, retrieval by cosine similarity, and a hybrid inference
// engine that consults a precise engine only when a fast one is undecided.
#include <cstdint>
#include <expected>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "evrik_core/asercion.hpp"
#include "evrik_evidencia/evidencia.hpp"
#include "quorin_evrik/diagnostico.hpp"

namespace quorin_evrik {

namespace sintesis {

struct EntradaEstudio {
  std::string frase;
  std::vector<PasajeCitado> citas;
  float creencia = 0, incertidumbre = 1;
};

// A Spanish prompt asking a language model for a study of the chart from the cited passages only.
std::string prompt_estudio(const std::vector<EntradaEstudio>& entradas);

}  // namespace sintesis

namespace composicion {

struct Componente {
  struct Planeta {
    std::string clave;
  };
  struct Signo {
    std::string clave;
  };
  struct Casa {
    std::uint8_t numero;
  };
  struct Aspecto {
    std::string palabra;
  };
  std::variant<Planeta, Signo, Casa, Aspecto> valor;

  // In the "astro.arquetipo" namespace: "planeta:mars", "signo:virgo", "casa:6", "aspecto:square".
  Claim claim() const;
  // "Mars", "the sign Virgo", "the 6th house", "the square aspect".
  std::string frase() const;
};

std::vector<Componente> descomponer(const CombinacionId& key);

// Weaker evidence for `claim` from linguistic evidence about other claims: scores scaled by the
// factor (clamped to [0, 1]), the rest neutral. Mechanical evidence is left out.
std::vector<Evidencia> componer_evidencia(const ClaimId& claim, std::span<const Evidencia> evidencias, float factor,
                                          std::uint64_t instante);

}  // namespace composicion

namespace retrieval {

// Cosine over the common length; 0 when either side is all zeros or empty.
float coseno(std::span<const float> x, std::span<const float> y);

// The k items most similar to the query, best first, ties in input order. `embedding` gives an
// item's vector.
template <class T, class F>
std::vector<const T*> top_k(std::span<const float> query, const std::vector<T>& items, std::size_t k, F&& embedding) {
  std::vector<std::pair<float, std::size_t>> scored;
  scored.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) scored.emplace_back(coseno(query, embedding(items[i])), i);
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
    // NaN scores sort last.
    if (std::isnan(a.first) || std::isnan(b.first)) return !std::isnan(a.first) && std::isnan(b.first);
    return a.first > b.first;
  });
  std::vector<const T*> out;
  for (std::size_t i = 0; i < scored.size() && i < k; ++i) out.push_back(&items[scored[i].second]);
  return out;
}

}  // namespace retrieval

namespace emisor {

// An assertion with all identifiers zero, the vacuous opinion (0, 0, 1, 0.5) and the text.
evrik_core::Asercion asercion_efimera(std::string_view texto);

// The input an engine evaluates: does the premise entail the hypothesis?
struct EntradaNli {
  std::string premisa;
  std::string hipotesis;
};

struct ErrorNli {
  std::string mensaje;
};

using ResultadoNli = std::expected<evrik_core::RelacionNli, ErrorNli>;

// A natural-language-inference engine; the answer comes later.
class MotorNli {
 public:
  virtual ~MotorNli() = default;
  virtual std::future<ResultadoNli> evaluar(const EntradaNli& entrada) = 0;
};

// Asks `rapido` first and returns its answer when the larger of its entailment and contradiction
// scores reaches `umbral`; otherwise asks `preciso`. Holds both engines by reference.
class MotorHibrido : public MotorNli {
 public:
  MotorHibrido(MotorNli& rapido, MotorNli& preciso, float umbral)
      : rapido_(rapido), preciso_(preciso), umbral_(umbral) {}
  std::future<ResultadoNli> evaluar(const EntradaNli& entrada) override;

 private:
  MotorNli& rapido_;
  MotorNli& preciso_;
  float umbral_;
};

}  // namespace emisor

}  // namespace quorin_evrik
