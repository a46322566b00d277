// "Diagnóstico (creencia)": the belief the corpus's sources derive for each of the chart's
// combinations, strongest first, with its uncertainty, its reasons and a quotation.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_corpus/corpus.hpp"
#include "quorin_evrik/diagnostico.hpp"
#include "vocet_localize/localize.hpp"

#include "adapters.hpp"
#include "combinaciones.hpp"

namespace quorin_app_glimra::panels {

// Fixed at 52 rows, whatever the number of diagnoses.
extern const Panel kDiagnostico{model::ToolPanel::Diagnostico, "Diagnóstico (creencia)", fixed_rows<52>,
                                corpus_content<view::tile_diagnostico>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::view {
namespace {

using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::Position;

// from and width are fractions of the track, from 0 to 1. Absolute positioning lets the belief and
// uncertainty segments sit side by side inside one track.
AppView bar_fill(float from, float width, Color color) {
  AppView f;
  auto& s = f.style();
  s.position = Position::Absolute;
  s.inset.left = Dimension::percent(100.0f * from);
  s.inset.top = Dimension::length(0);
  s.size = {Dimension::percent(100.0f * width), Dimension::percent(100)};
  f.background(color).radius(3);
  return f;
}

}  // namespace

// Shows at most three reasons. Each one prints the larger of its two weights, with + when peso_a
// wins (a tie counts for a) and − otherwise. For example, peso_a 0.2 and peso_b 0.5 print "−0.50".
std::string razones_text(const std::vector<Razon>& razones) {
  if (razones.empty()) return {};
  std::string out = "por qué: ";
  for (std::size_t i = 0; i < razones.size() && i < 3; ++i) {
    const Razon& r = razones[i];
    if (i > 0) out += " · ";
    const bool a = r.peso_a >= r.peso_b;
    out += fmt::format("{} (conf {:.2f} {}{:.2f})", r.etiqueta, r.confianza, a ? "+" : "−", a ? r.peso_a : r.peso_b);
  }
  return out;
}

std::pair<float, float> creencia_fills(float creencia, float incertidumbre) {
  const float b = std::clamp(creencia, 0.0f, 1.0f);
  return {b, std::min(std::max(incertidumbre, 0.0f), 1.0f - b)};
}

AppView tile_diagnostico(const quorin_render::RenderModel& r, const quorin_corpus::Corpus& corpus,
                         const glimra_theme::Theme& theme) {
  const auto keys = combinaciones(r);
  // No per-source trust, nothing revoked, instant 0: the defaults of the policy.
  const quorin_evrik::TrustPolicy policy;
  auto diags = quorin_evrik::diagnosticar(corpus, keys, policy, 0);
  // stable_sort keeps diagnosticar's order among equal beliefs, so ties are shown in the order
  // they were returned.
  std::stable_sort(diags.begin(), diags.end(), [](const auto& x, const auto& y) { return x.creencia > y.creencia; });
  // A gap is a combination the corpus holds no passage of its own for.
  std::vector<bool> hueco(diags.size());
  std::size_t gaps = 0;
  for (std::size_t i = 0; i < diags.size(); ++i) {
    // Kept per diagnosis so that both the phrase colour and the second line can tell a gap from a
    // reading.
    hueco[i] = corpus.pasajes_de(diags[i].combinacion).empty();
    gaps += hueco[i] ? 1 : 0;
  }
  const Color muted = slot(theme, 10), text = slot(theme, 9), accent = slot(theme, 15);
  std::vector<AppView> kids;
  // gaps is counted from diags, so it never exceeds diags.size() and the unsigned subtraction for
  // readings cannot wrap.
  kids.push_back(
      sized_line(fmt::format("creencia derivada — consenso/procedencia, no verdad · {} lectura(s) · {} hueco(s)",
                             diags.size() - gaps, gaps),
                 11, 15, muted));
  if (diags.empty()) kids.push_back(text_line(vocet_localize::t("quorin-corpus-vacio"), 12, muted));
  for (std::size_t i = 0; i < diags.size() && i < kMaxShown; ++i) {
    const auto& d = diags[i];
    const auto [b, u] = creencia_fills(d.creencia, d.incertidumbre);
    AppView track;
    track.style().size = {Dimension::length(110), Dimension::length(8)};
    track.style().flex_shrink = 0;
    track.background(slot(theme, 2)).radius(3);
    track.child(bar_fill(0, b, accent));
    track.child(bar_fill(b, u, slot(theme, 13)));
    AppView bar;
    bar.style().size = {Dimension::length(110), Dimension::length(20)};
    bar.style().align_items = AlignItems::Center;
    bar.style().flex_shrink = 0;
    bar.child(std::move(track));
    std::vector<AppView> cells;
    cells.push_back(txt_cell(d.frase, 118, 12, hueco[i] ? muted : accent, 0));
    cells.push_back(std::move(bar));
    // The percentage uses the clamped belief b, while the uncertainty text below prints
    // d.incertidumbre unclamped.
    cells.push_back(txt_cell(fmt::format("{:.0f}%", b * 100), 34, 11, text, 2));
    kids.push_back(grow(cells_row(std::move(cells))));

    const auto pct = fmt::format("{:.0f}", d.incertidumbre * 100);
    if (hueco[i])
      kids.push_back(text_line(fmt::format("hueco → compuesto de {} fuente(s) · incertidumbre {}%", d.fuentes, pct), 10,
                               slot(theme, 12)));
    else
      kids.push_back(text_line(fmt::format("{} fuente(s) corroboran · incertidumbre {}%", d.fuentes, pct), 10, muted));
    std::vector<Razon> razones;
    // The contribution's b and d become peso_a and peso_b, so razones_text signs each reason by
    // whichever of the two is larger.
    for (const auto& c : d.contribuciones) razones.push_back({c.etiqueta, c.confianza, c.b, c.d});
    if (!razones.empty()) kids.push_back(text_line(razones_text(razones), 10, muted));
    // Only the first citation is quoted, cut to 140 by recortar.
    if (!d.citas.empty())
      kids.push_back(
          sized_line(fmt::format("“{}” — {}", recortar(d.citas[0].texto, 140), d.citas[0].fuente), 11, 15, text));
  }
  return tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::view
