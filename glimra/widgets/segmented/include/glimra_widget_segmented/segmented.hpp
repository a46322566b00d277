#pragma once
// A segmented control: a row of segments sharing its width equally, one of them selected. Every
// segment carries its finished message, built once per item while the view is built.
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "glimra_compositor/gloss.hpp"
#include "glimra_compositor/view.hpp"

namespace glimra_widget_segmented {

using glimra_compositor::Color;

struct SegmentedPalette {
  Color background;     // the whole row
  Color selected;       // the selected segment
  Color selected_text;  // label of the selected segment
  Color text;           // labels of the others
  Color hover;          // an unselected segment under the pointer
};

// One segment; `index` is not used by the segment itself.
template <class Msg>
glimra_compositor::View<Msg> segment_view(std::size_t /*index*/, std::string label, bool selected, Msg message,
                                          const SegmentedPalette& palette) {
  using glimra_layout::Dimension;
  glimra_compositor::View<Msg> seg;
  auto& s = seg.style();
  s.size = {Dimension::percent(100), Dimension::percent(100)};
  s.flex_grow = 1;
  s.flex_shrink = 1;
  s.padding = {Dimension::length(8), Dimension::length(8), Dimension::length(0), Dimension::length(0)};
  s.align_items = glimra_layout::AlignItems::Center;
  s.justify_content = glimra_layout::AlignContent::Center;
  seg.radius(2)
      .role(glimra_compositor::semantics::Role::Tab)
      .aria_label(label)
      .aria_pressed(selected)
      .on_click(std::move(message));
  seg.text_aligned(std::move(label), 11.5f, selected ? palette.selected_text : palette.text, 1);
  if (selected) {
    seg.background(palette.selected)
        .paint_with([](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
          glimra_compositor::paint_gloss(scene, r, 2, 28.0f * (1.0f / 255.0f));
        });
  } else {
    seg.hover_fill() = palette.hover;
  }
  return seg;
}

// `on_select` maps an item's index to the caller's message: a plain function or a shared
// function object, called once per item.
template <class Msg, class OnSelect>
glimra_compositor::View<Msg> segmented_view(const std::vector<std::string>& items, std::size_t selected,
                                            const SegmentedPalette& palette, const OnSelect& on_select) {
  using glimra_layout::Dimension;
  glimra_compositor::View<Msg> row;
  auto& s = row.style();
  s.size = {Dimension::percent(100), Dimension::length(28)};
  s.padding = {Dimension::length(2), Dimension::length(2), Dimension::length(2), Dimension::length(2)};
  s.gap.width = Dimension::length(2);
  s.flex_direction = glimra_layout::FlexDirection::Row;
  s.flex_shrink = 1;
  row.background(palette.background).radius(4);
  std::vector<glimra_compositor::View<Msg>> segs;
  segs.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    Msg m = [&] {
      if constexpr (std::is_invocable_v<const OnSelect&, std::size_t>)
        return Msg(on_select(i));
      else
        return Msg((*on_select)(i));  // a shared pointer to the function object
    }();
    segs.push_back(segment_view<Msg>(i, items[i], i == selected, std::move(m), palette));
  }
  return std::move(row).children(std::move(segs));
}

}  // namespace glimra_widget_segmented
