#pragma once
// What several panels' rows are made of: a body called on the part of the model it reads, and the
// height of a body with a row per natal body.
#include <algorithm>
#include <cstddef>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "quorin_app_glimra/view/tiles.hpp"

namespace quorin_app_glimra::panels {

// One row per natal body, at least one.
inline std::size_t natal_body_rows(const model::Model& m) {
  return std::max<std::size_t>(view::natal_bodies(m.render).size(), 1);
}

// A body that reads the chart's render model.
template <AppView (*Tile)(const quorin_render::RenderModel&, const glimra_theme::Theme&)>
AppView render_content(const model::Model& m, const glimra_theme::Theme& theme) {
  return Tile(m.render, theme);
}

// A body that reads the chart's render model in the corpus.
template <AppView (*Tile)(const quorin_render::RenderModel&, const quorin_corpus::Corpus&, const glimra_theme::Theme&)>
AppView corpus_content(const model::Model& m, const glimra_theme::Theme& theme) {
  return Tile(m.render, *m.corpus, theme);
}

// An astronomy table of the chart's astronomy state; the placeholder until the first state arrives.
template <AppView (*Table)(const astroview::AstroState&, const glimra_theme::Theme&)>
AppView astro_content(const model::Model& m, const glimra_theme::Theme& theme) {
  return m.astro ? Table(*m.astro, theme) : astroview::calculando(theme);
}

}  // namespace quorin_app_glimra::panels
