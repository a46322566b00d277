#pragma once
// The tool panels' bodies that nothing else shows, with the rules only they use. Each is defined
// in its panel's file (src/panels/<panel>.cpp) beside the panel's registry row; the dock reaches
// them through the registry, the tests here. The settings and rectification panels keep their own
// headers (panels/config.hpp, panels/rectificar.hpp).
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorin_app_glimra/view/tiles.hpp"

namespace quorin_app_glimra::model {
struct Model;
}
namespace quorin_model {
struct StoredBirthData;
}
namespace quorin_corpus {
struct Corpus;
}

namespace quorin_app_glimra::view {

// ---------------------------------------------------------------- aspects (aspectos.cpp)
// An orb as " 1°05'" and the topocentric minus natal difference as "+5'".
std::string orb_text(double orb);
std::string orb_diff_text(double natal, double topo);
AppView tile_aspectos(const model::Model& m, const glimra_theme::Theme& theme);
// Whether the aspects tile, wherever it shows, plays the empty-state animation (it reads `anim_t`).
bool aspectos_anima(const model::Model& m);

// ---------------------------------------------------------------- chart data (carta.cpp)
std::string carta_fecha(const quorin_model::StoredBirthData& b);
std::string carta_coords(double lat, double lon);
AppView tile_carta(const model::Model& m, const glimra_theme::Theme& theme);

// ---------------------------------------------------------------- bodies and qualities
// The natal bodies per group: elements (Fuego, Tierra, Aire, Agua), modalities (Cardinal, Fijo,
// Mutable) and polarities (Yang, Yin), each group's keys in natal order.
struct Cualidades {
  std::array<std::vector<std::string>, 4> elementos;
  std::array<std::vector<std::string>, 3> modalidades;
  std::array<std::vector<std::string>, 2> polaridad;
};
Cualidades clasificar(const quorin_render::RenderModel& r);
AppView fila_cualidad(std::string label, const std::vector<std::string>& bodies, std::size_t count,
                      const glimra_theme::Theme& theme);
AppView tile_cualidades(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme);
AppView tile_cuerpos(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme);

// ---------------------------------------------------------------- groups, aspectarian, layers
AppView tile_uraniano(const std::vector<quorin_render::UranianGroup>& groups, const glimra_theme::Theme& theme);
// Natal aspect of every pair of natal bodies, a later natal row of a pair winning.
std::map<std::pair<std::string, std::string>, std::string> natal_pair_aspects(const quorin_render::RenderModel& r);
AppView tile_box_graph(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme);
// Lots ("lot:…") and fixed stars ("✦…") are written out; other keys are body glyph cells.
bool key_as_text(std::string_view key);
AppView tile_layer_glyphs(const quorin_render::RenderModel& r, quorin_render::LayerKind kind, std::string_view layer,
                          std::string hint, const glimra_theme::Theme& theme);

// ---------------------------------------------------------------- corpus and diagnosis
// One reason of a diagnosis: the source, its trust, and the larger of belief and disbelief with
// its sign ("+" for belief, "−" for disbelief).
struct Razon {
  std::string etiqueta;
  float confianza = 0, peso_a = 0, peso_b = 0;
};
// "por qué: a (conf 0.50 +0.99) · …" over the first three reasons; empty without reasons.
std::string razones_text(const std::vector<Razon>& razones);
// Widths, as fractions of the track, of the belief fill and the uncertainty fill after it.
std::pair<float, float> creencia_fills(float creencia, float incertidumbre);
AppView tile_corpus(const quorin_render::RenderModel& r, const quorin_corpus::Corpus& corpus,
                    const glimra_theme::Theme& theme);
AppView tile_diagnostico(const quorin_render::RenderModel& r, const quorin_corpus::Corpus& corpus,
                         const glimra_theme::Theme& theme);

}  // namespace quorin_app_glimra::view

namespace quorin_app_glimra::astroview {

struct AstroState;

// The astronomy panels' tables of a state (their shared placeholder and heading are in
// view/astro_panels.hpp).
view::AppView view_cielo(const AstroState& s, const glimra_theme::Theme& theme);
view::AppView view_ortoocaso(const AstroState& s, const glimra_theme::Theme& theme);
view::AppView view_sundial(const AstroState& s, const glimra_theme::Theme& theme);
view::AppView view_mareas(const AstroState& s, const glimra_theme::Theme& theme);
view::AppView view_eclipses(const AstroState& s, const glimra_theme::Theme& theme);
view::AppView view_efemerides(const AstroState& s, const glimra_theme::Theme& theme);

}  // namespace quorin_app_glimra::astroview
