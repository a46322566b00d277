#pragma once
// Paints into a scene of its own and reads the draw objects back, so that tests can check what a
// widget's paint callback draws without a window or a layout pass. Not copyable or movable: the
// items point into the scene's encoding.
#include <functional>
#include <memory>
#include <vector>

#include "glimra_compositor/view_node.hpp"
#include "glimra_text/font_source.hpp"
#include "glimra_text/typesetter.hpp"
#include "scene2d/scene.hpp"

namespace glimra_compositor {

struct PaintProbe {
  scene2d::Scene scene;
  std::vector<scene2d::DrawItem> items;

  // Whatever `draw` puts into the scene.
  explicit PaintProbe(const std::function<void(scene2d::Scene&)>& draw) {
    draw(scene);
    scene2d::Decoder d(scene.encoding());
    while (auto it = d.next()) items.push_back(*it);
  }
  // A node's paint callback over the rectangle `r`.
  PaintProbe(const PaintFn& paint, LayoutRect r)
      : PaintProbe([&](scene2d::Scene& s) { (*paint)(s, typesetter(), r); }) {}
  PaintProbe(const PaintProbe&) = delete;
  PaintProbe& operator=(const PaintProbe&) = delete;

  // The embedded fonts only, so that nothing depends on the machine's fonts.
  static glimra_text::Typesetter& typesetter() {
    static glimra_text::Typesetter ts(std::make_unique<glimra_text::ScriptedFontSource>());
    return ts;
  }
};

}  // namespace glimra_compositor
