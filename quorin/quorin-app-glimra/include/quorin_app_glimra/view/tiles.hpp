#pragma once
// The tiles of the tool panels: pure views over the model and the active chart's render model,
// rebuilt every frame, attaching no message. The frame, the small cells rows are made of, and the
// rules the tiles share (sign of a longitude, sign colour, degree text, ordered pairs, cutting).
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_render/model.hpp"

namespace quorin_app_glimra::view {

using AppView = glimra_compositor::View<model::Msg>;
using glimra_compositor::Color;

// ---------------------------------------------------------------- shared rules
// Sign index 0..11 of a longitude (any real value) and its key.
std::size_t sign_index(double lon);
std::string_view sign_key(double lon);
// The dark chart palette's colour of the longitude's sign, quantised to 8 bits per channel.
Color sign_color(double lon);
// Position inside the sign: " 5°07'"; 29°59.7' reads "30°00'" and stays in its sign.
std::string degree_text(double lon);
// At most n characters (code points), "…" appended when cut.
std::string recortar(std::string_view text, std::size_t n);
// Both keys, the byte-wise smaller first.
std::pair<std::string, std::string> sorted_pair(std::string_view a, std::string_view b);
// Natal body glyphs: glyphs of every "natal" layer of kind bodies, in order.
std::vector<const quorin_render::Glyph*> natal_bodies(const quorin_render::RenderModel& r);
// Body key → longitude, with "asc" and "mc" added when missing.
std::map<std::string, float, std::less<>> body_lons(const quorin_render::RenderModel& r);

// ---------------------------------------------------------------- frame and cells
AppView tile_container(std::vector<AppView> children);
AppView section_label(std::string text, const glimra_theme::Theme& theme);
AppView line(std::string text, float size, Color color);
AppView txt_cell(std::string text, float width, float size, Color color, std::uint8_t align);
AppView box_cell(std::optional<AppView> content, std::optional<Color> background);
AppView cells_row(std::vector<AppView> cells);
AppView body_sign(std::string_view key, std::optional<float> lon, const glimra_theme::Theme& theme);

// ---------------------------------------------------------------- aspect grid
struct AspRow {
  std::optional<double> natal_orb;
  std::optional<double> topo_orb;
  std::string a;
  std::string b;
  std::string aspect;
  std::uint8_t applying = 2;  // 0 separating, 1 applying, 2 unknown
  double sort_key() const;
  double strength() const;  // 0.15 .. 1
  bool strong() const { return strength() > 0.55; }
  friend bool operator==(const AspRow&, const AspRow&) = default;
};
// Natal and topocentric rows merged per (pair, aspect), by ascending orb; ties by (a, b, aspect).
std::vector<AspRow> asp_rows_sorted(const std::vector<quorin_render::AspectSummary>& rows);
// An orb as " 1°05'" and the topocentric minus natal difference as "+5'".
std::string orb_text(double orb);
std::string orb_diff_text(double natal, double topo);
AppView tile_aspectos(const model::Model& m, const glimra_theme::Theme& theme);

// ---------------------------------------------------------------- chart data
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
// Lots ("lot:…") and fixed stars ("✦…") are written out; other keys are body glyph cells.
bool key_as_text(std::string_view key);
AppView tile_uraniano(const std::vector<quorin_render::UranianGroup>& groups, const glimra_theme::Theme& theme);
// Natal aspect of every pair of natal bodies, a later natal row of a pair winning.
std::map<std::pair<std::string, std::string>, std::string> natal_pair_aspects(const quorin_render::RenderModel& r);
AppView tile_box_graph(const quorin_render::RenderModel& r, const glimra_theme::Theme& theme);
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
