/*
 * Collects helpers for writing up combinations. One builds a prompt text from study entries,
 * listing each entry's cited passages or marking a gap. Another splits a combination key into
 * planet, sign, house or aspect components, and each component gives a claim and an English
 * phrase. Linguistic evidence can be re-scaled by a clamped factor and moved under another claim.
 * The file also computes the cosine of two vectors over their common length, and makes an
 * empty-opinion assertion. A two-stage NLI engine asks the precise engine only when the fast one
 * is undecided.
 */
#include "quorin_evrik/estudio.hpp"

#include <fmt/format.h>

#include <cmath>

#include "base/float_text.hpp"
#include "unicase/unicase.hpp"

namespace quorin_evrik {

namespace sintesis {

// Each entry becomes a "## phrase" header with belief and uncertainty printed to two decimals,
// then one "- [source] text" line per citation. An entry with no citations gets the gap line
// instead. Every entry ends with a blank line, so an empty list yields only the opening
// instruction and its blank line.
std::string prompt_estudio(const std::vector<EntradaEstudio>& entradas) {
  std::string out = "Tejé un estudio coherente de esta carta usando SOLO estos pasajes citados.\n\n";
  for (const EntradaEstudio& e : entradas) {
    out += fmt::format("## {} (creencia {}, incertidumbre {})\n", e.frase, base::fixed_f64(e.creencia, 2),
                       base::fixed_f64(e.incertidumbre, 2));
    for (const PasajeCitado& c : e.citas) out += fmt::format("- [{}] {}\n", c.fuente, c.texto);
    if (e.citas.empty()) out += "(sin pasajes — hueco: trata esta combinación como incierta)\n";
    out += '\n';
  }
  return out;
}

}  // namespace sintesis

namespace composicion {

// The statement is a kind prefix plus the component's key, for example "casa:12" for house 12. The
// aspect word keeps its case ("aspecto:Square"), while frase lowercases it.
Claim Componente::claim() const {
  struct V {
    std::string operator()(const Planeta& c) const { return "planeta:" + c.clave; }
    std::string operator()(const Signo& c) const { return "signo:" + c.clave; }
    std::string operator()(const Casa& c) const { return fmt::format("casa:{}", c.numero); }
    std::string operator()(const Aspecto& c) const { return "aspecto:" + c.palabra; }
  };
  return Claim{"astro.arquetipo", std::visit(V{}, valor), {}};
}

// Planets and signs go through frase::capitalizar, and houses through frase::ordinal ("the 12th
// house"). The aspect word is lowercased with unicase, so "Square" becomes "the square aspect".
std::string Componente::frase() const {
  struct V {
    std::string operator()(const Planeta& c) const { return frase::capitalizar(c.clave); }
    std::string operator()(const Signo& c) const { return "the sign " + frase::capitalizar(c.clave); }
    std::string operator()(const Casa& c) const { return fmt::format("the {} house", frase::ordinal(c.numero)); }
    std::string operator()(const Aspecto& c) const { return fmt::format("the {} aspect", unicase::lower(c.palabra)); }
  };
  return std::visit(V{}, valor);
}

// Planet-sign and planet-house keys give two components and aspect keys give three, planet,
// aspect, planet, in the order the key stores them. The key must hold one of these three
// alternatives, because the last branch dereferences the aspect alternative directly.
std::vector<Componente> descomponer(const CombinacionId& key) {
  if (const auto* ps = key.get_if<CombinacionId::PlanetaSigno>())
    return {Componente{Componente::Planeta{ps->planeta}}, Componente{Componente::Signo{ps->signo}}};
  if (const auto* pc = key.get_if<CombinacionId::PlanetaCasa>())
    return {Componente{Componente::Planeta{pc->planeta}}, Componente{Componente::Casa{pc->casa}}};
  const auto& as = *key.get_if<CombinacionId::Aspecto>();
  return {Componente{Componente::Planeta{as.a}}, Componente{Componente::Aspecto{as.aspecto}},
          Componente{Componente::Planeta{as.b}}};
}

// The factor is clamped to [0, 1], so 1.5 acts as 1. Implication and contradiction are scaled by
// it, and neutral takes the rest, floored at 0. Example: factor 0.5 with implication 1 and
// contradiction 0 gives 0.5, 0, 0.5. Factor 1 with 0.6 and 0.8 gives neutral max(-0.4, 0) = 0. The
// source is kept; the claim, model name and instant are replaced.
std::vector<Evidencia> componer_evidencia(const ClaimId& claim, std::span<const Evidencia> evidencias, float factor,
                                          std::uint64_t instante) {
  if (factor < 0.0f) factor = 0.0f;
  if (factor > 1.0f) factor = 1.0f;
  std::vector<Evidencia> out;
  for (const Evidencia& e : evidencias) {
    const auto* l = std::get_if<evrik_evidencia::Especie::Linguistica>(&e.especie.valor);
    // Evidence of any other kind, mechanical for instance, is dropped rather than converted.
    if (!l) continue;
    const float i = factor * l->implicacion;
    const float c = factor * l->contradiccion;
    out.push_back(Evidencia{claim,
                            evrik_evidencia::Especie{evrik_evidencia::Especie::Linguistica{
                                std::string(kModeloComposicion), i, c, std::fmax((1.0f - i) - c, 0.0f)}},
                            e.fuente, instante});
  }
  return out;
}

}  // namespace composicion

namespace retrieval {

// Only the first min(x.size(), y.size()) elements count, so {1,2} against {2,4,9} compares {1,2}
// with {2,4} and gives 1. A zero norm on either side, including empty input, returns 0 instead of
// dividing by zero.
float coseno(std::span<const float> x, std::span<const float> y) {
  const std::size_t n = std::min(x.size(), y.size());
  float dot = 0.0f, nx = 0.0f, ny = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    dot += x[i] * y[i];
    nx += x[i] * x[i];
    ny += y[i] * y[i];
  }
  if (nx == 0.0f || ny == 0.0f) return 0.0f;
  return dot / (std::sqrt(ny) * std::sqrt(nx));
}

}  // namespace retrieval

namespace emisor {

// The opinion is vacuous with base rate 0.5: belief 0, disbelief 0, uncertainty 1. Id and source
// stay default. Failure to build it is reported as a broken invariant, not returned.
evrik_core::Asercion asercion_efimera(std::string_view texto) {
  auto vacua = evrik_core::Opinion::vacua(0.5f);
  if (!vacua) evrik_core::invariante_rota("opinión vacua (u=1) es válida", vacua.error().display());
  return evrik_core::Asercion{{}, {}, {}, *vacua, std::string(texto)};
}

// The task captures this and a copy of the entry, so the engine and both engines it holds must
// outlive the returned future. An error from the fast engine is returned as is. The fast result
// stands when implication or contradiction reaches umbral_; otherwise the precise engine's result
// is returned. With threshold 0.7, a 0.7 contradiction decides, while 0.6 and 0.3 go to the
// precise engine.
std::future<ResultadoNli> MotorHibrido::evaluar(const EntradaNli& entrada) {
  return std::async(std::launch::async, [this, entrada]() -> ResultadoNli {
    ResultadoNli r = rapido_.evaluar(entrada).get();
    if (!r) return r;
    if (umbral_ <= std::fmax(r->implicacion, r->contradiccion)) return r;
    return preciso_.evaluar(entrada).get();
  });
}

}  // namespace emisor

}  // namespace quorin_evrik
