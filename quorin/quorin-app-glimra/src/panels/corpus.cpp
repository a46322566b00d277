// "Interpretación": the corpus's passages for the chart's combinations, and how many it lacks.
#include "quorin_corpus/corpus.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "vocet_localize/localize.hpp"

#include "adapters.hpp"
#include "combinaciones.hpp"

namespace quorin_app_glimra::panels {

// tile_corpus needs the corpus as well as the render model, so it is wrapped with corpus_content
// rather than render_content; the panel is a fixed 14 rows tall.
extern const Panel kCorpus{model::ToolPanel::Corpus, "Interpretación", fixed_rows<14>,
                           corpus_content<view::tile_corpus>};

}  // namespace quorin_app_glimra::panels

namespace quorin_app_glimra::view {

// Computes the chart's combination keys once and hands the same set to both interpretar and
// huecos, so the header's found, missing and total counts all describe one key set.
AppView tile_corpus(const quorin_render::RenderModel& r, const quorin_corpus::Corpus& corpus,
                    const glimra_theme::Theme& theme) {
  const auto keys = combinaciones(r);
  const auto pasajes = corpus.interpretar(keys);
  const auto huecos = corpus.huecos(keys);
  const Color muted = slot(theme, 10);
  std::vector<AppView> kids;
  kids.push_back(sized_line(vocet_localize::t_args("quorin-corpus-header", {{"pasajes", std::to_string(pasajes.size())},
                                                                            {"huecos", std::to_string(huecos.size())},
                                                                            {"total", std::to_string(keys.size())}}),
                            11, 15, muted));
  // The header is always shown, so with no passages the tile holds the counts and then a localized
  // empty notice.
  if (pasajes.empty()) kids.push_back(text_line(vocet_localize::t("quorin-corpus-vacio"), 12, muted));
  // Passages past kMaxShown are still counted in the header but not listed; each listed passage
  // takes two lines, its combination and its text cut by recortar to 200.
  for (std::size_t i = 0; i < pasajes.size() && i < kMaxShown; ++i) {
    kids.push_back(text_line(pasajes[i]->combinacion.display(), 10, slot(theme, 15)));
    kids.push_back(text_line(recortar(pasajes[i]->texto, 200), 12, slot(theme, 9)));
  }
  return tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::view
