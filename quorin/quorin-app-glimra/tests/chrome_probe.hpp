#pragma once
// Chrome views mounted and laid out headless in a window of a given size, with small finders over
// the mounted nodes, and a CPU raster of them for pictures.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/mounted.hpp"
#include "glimra_compositor/paint.hpp"
#include "glimra_compositor/view.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/nav_node.hpp"
#include "scene2d/raster.hpp"

namespace chrome_probe {

using glimra_compositor::MountedNode;
using AppView = glimra_compositor::View<quorin_app_glimra::model::Msg>;

inline glimra_text::Typesetter& typesetter() {
  static glimra_text::Typesetter ts;
  return ts;
}

struct Laid {
  glimra_layout::LayoutTree tree;
  glimra_compositor::Mounted mounted;
  glimra_layout::ComputedLayout layout;
  explicit Laid(AppView root, float w = 1200, float h = 860) {
    mounted = glimra_compositor::mount(tree, std::move(root).into_node());
    layout = *tree.compute_with_measure_reciclando(mounted.root, w, h,
                                                   glimra_compositor::medidor_de(mounted, &typesetter()));
  }
  const MountedNode* find(const std::function<bool(const MountedNode&)>& pred) const {
    for (const auto& n : mounted.nodes)
      if (pred(n)) return &n;
    return nullptr;
  }
  std::size_t count(const std::function<bool(const MountedNode&)>& pred) const {
    std::size_t k = 0;
    for (const auto& n : mounted.nodes) k += pred(n) ? 1 : 0;
    return k;
  }
  const MountedNode* text(std::string_view t) const {
    return find([&](const MountedNode& n) { return n.text && n.text->text == t; });
  }
  std::size_t texts(std::string_view t) const {
    return count([&](const MountedNode& n) { return n.text && n.text->text == t; });
  }
  // The nearest node at or above `n` (in mount order) whose subtree holds `n` and that has a click.
  const MountedNode* clickable_around(const MountedNode* n) const {
    const std::size_t i = static_cast<std::size_t>(n - mounted.nodes.data());
    for (std::size_t j = i + 1; j-- > 0;) {
      const MountedNode& c = mounted.nodes[j];
      if (c.subtree_end > i && (c.on_click || c.r().on_click_at)) return &c;
    }
    return nullptr;
  }
  // The message of the click nearest around the text `t`.
  quorin_app_glimra::model::Msg click_on(std::string_view t) const {
    const MountedNode* n = clickable_around(text(t));
    if (!n) throw std::runtime_error("nothing clickable around " + std::string(t));
    if (n->on_click) return n->on_click.get<quorin_app_glimra::model::Msg>();
    return (*n->r().on_click_at)(0, 0).get<quorin_app_glimra::model::Msg>();
  }
  glimra_layout::LayoutRect rect(const MountedNode& n) const { return *layout.get(n.layout_node); }

  // Paints the whole tree on the CPU into a w × h picture.
  scene2d::RasterTarget raster(std::uint32_t w, std::uint32_t h) const {
    scene2d::Scene scene;
    glimra_compositor::paint_range(scene, mounted.nodes, layout, &typesetter(), {}, {}, 0, mounted.nodes.size(), {});
    scene2d::RasterTarget t;
    t.resize(w, h);
    scene2d::rasterize(scene, t, scene2d::Color{0, 0, 0, 1});
    return t;
  }
};

inline quorin_app_glimra::library::NavNode node(std::string key, std::string label, std::optional<std::string> parent,
                                                std::uint32_t depth, quorin_app_glimra::library::NavKind kind) {
  quorin_app_glimra::library::NavNode n;
  n.key = std::move(key);
  n.label = std::move(label);
  n.parent = std::move(parent);
  n.depth = depth;
  n.kind = kind;
  if (kind == quorin_app_glimra::library::NavKind::Chart) n.chart_id = n.key.substr(2);
  return n;
}

// A small library: Cartas > (Familia > Ana > natal, solar return), Cartas > Cartas (a group of the
// same name below the root) and a loose chart at the root.
inline std::vector<quorin_app_glimra::library::NavNode> sample_library() {
  using quorin_app_glimra::library::NavKind;
  auto sr = node("h:sr", "Ana 2026", "c:ana", 3, NavKind::Chart);
  sr.chart_kind = quorin_model::ChartKind::SolarReturn;
  return {node("g:root", "Cartas", std::nullopt, 0, NavKind::Group),
          node("g:fam", "Familia", "g:root", 1, NavKind::Group),
          node("c:ana", "Ana", "g:fam", 2, NavKind::Contact),
          node("h:natal", "Ana natal", "c:ana", 3, NavKind::Chart),
          sr,
          node("g:sub", "Cartas", "g:root", 1, NavKind::Group),
          node("h:loose", "Suelta", std::nullopt, 0, NavKind::Chart)};
}

}  // namespace chrome_probe
