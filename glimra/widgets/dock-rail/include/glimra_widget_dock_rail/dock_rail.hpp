#pragma once
// The pieces a dock's rail of teeth is built from: the handlers every tooth carries, the painters
// of its edge level bar, its periodic glint and a disclosure chevron, and the reordering of ids
// after a drag and drop.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_layout/layout.hpp"
#include "glimra_text/typesetter.hpp"
#include "scene2d/scene.hpp"

namespace glimra_widget_dock_rail {

using glimra_compositor::Color;
using glimra_layout::LayoutRect;

// Corner radii: top left, top right, bottom right, bottom left.
using Radii = std::array<double, 4>;

// A pill-shaped level bar filled from the bottom up, never less than 2 high.
struct LevelBarPainter {
  Color color;
  float level = 0;
  void operator()(scene2d::Scene& scene, glimra_text::Typesetter&, LayoutRect r) const;
};
inline LevelBarPainter barra_del_borde(Color color, float level) { return {color, level}; }

// A diagonal glint that crosses the rectangle during the first 0.9 s of every 6 s.
void paint_brillo(scene2d::Scene& scene, LayoutRect r, double time, const Radii& radii);

// A small triangle pointing down when open, right when closed.
void paint_chevron(scene2d::Scene& scene, LayoutRect r, bool open, Color color);

// `ids` with `from` moved to the index `to` had; unchanged when either is missing.
std::vector<std::uint64_t> mover_grupo(const std::vector<std::uint64_t>& ids, std::uint64_t from, std::uint64_t to);

// The rail's right-click handler: (tooth id, screen x, screen y) → message.
template <class Msg>
using ContextFn = glimra_compositor::Shared<std::optional<Msg>(std::uint64_t id, float x, float y)>;
// The rail's second drop handler: (dropped payload, tooth key) → message.
template <class Msg>
using DropOnToothFn = glimra_compositor::Shared<std::optional<Msg>(std::uint64_t payload, std::uint64_t key)>;

template <class Msg>
struct ToothHandlers {
  Msg click;
  std::uint64_t id = 0;
  std::uint64_t key = 0;  // drag payload: the tooth's drag key, else its id
  ContextFn<Msg> context;
  DropOnToothFn<Msg> drop;
  std::optional<std::pair<Radii, double>> glint;  // corner radii and time
};

// Attaches to `tooth` what the rail's core gives every tooth: its click, the right click through
// the rail's context handler, a drag that carries the tooth key and sends nothing, a drop through
// the second drop handler (no handler: the tooth accepts no drop) and, optionally, the glint.
template <class Msg>
void dock_rail_view_core_at(glimra_compositor::View<Msg>& tooth, ToothHandlers<Msg> h) {
  // The tooth is also a drag source. A plain drag handler takes the press for itself and no click
  // ever follows, so the click and the drag go through the point forms: the click then waits for
  // the release and is dropped when the pointer moved away, as a drag to another tooth does.
  tooth.on_click(h.click);
  tooth.on_click_at([m = std::move(h.click)](float, float) -> std::optional<Msg> { return m; });
  if (h.context) {
    tooth.on_right_click_screen(
        [ctx = std::move(h.context), id = h.id](float x, float y) -> std::optional<Msg> { return (*ctx)(id, x, y); });
  }
  tooth.drag_payload(h.key).draggable_at([](bool, float, float) -> std::optional<Msg> { return std::nullopt; });
  if (h.drop) {
    tooth.on_drop(
        [drop = std::move(h.drop), key = h.key](std::uint64_t p) -> std::optional<Msg> { return (*drop)(p, key); });
  }
  if (h.glint) {
    tooth.paint_with([g = *h.glint](scene2d::Scene& scene, glimra_text::Typesetter&, LayoutRect r) {
      paint_brillo(scene, r, g.second, g.first);
    });
  }
}

}  // namespace glimra_widget_dock_rail
