/*
 * Builds segmented controls with string messages and checks the row's fixed styling. For each
 * segment it checks the message, label and semantics, and whether the selected fill or the hover
 * fill is carried.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "glimra_widget_segmented/segmented.hpp"

namespace {

using namespace glimra_widget_segmented;
using glimra_compositor::ViewNode;

// The colours are in field order: background, selected, selected text, text, hover.
const SegmentedPalette kPal{
    {0.1f, 0.1f, 0.1f, 1}, {0.2f, 0.2f, 0.9f, 1}, {1, 1, 1, 1}, {0.7f, 0.7f, 0.7f, 1}, {0.3f, 0.3f, 0.3f, 1}};

// Each index gets a distinct message, so each segment's click can be matched to its item.
std::string pick(std::size_t i) { return "pick " + std::to_string(i); }

TEST(Segmented, EverySegmentCarriesItsOwnMessage) {
  const std::vector<std::string> items{"Brim", "Dark", "Light"};
  // Index 7 matches no item, so every segment is built unselected.
  for (std::size_t selected : {std::size_t{1}, std::size_t{7}}) {
    auto v = segmented_view<std::string>(items, selected, kPal, pick);
    const ViewNode& row = v.node();
    EXPECT_EQ(row.style.size.height.value, 28);
    EXPECT_EQ(row.style.padding.left.value, 2);
    EXPECT_EQ(row.style.gap.width.value, 2);
    EXPECT_EQ(row.background, kPal.background);
    ASSERT_EQ(row.children.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      const ViewNode& seg = row.children[i];
      const bool sel = i == selected;
      EXPECT_EQ(seg.on_click.get<std::string>(), pick(i));
      EXPECT_EQ(seg.text->text, items[i]);
      EXPECT_FLOAT_EQ(seg.text->size, 11.5f);
      EXPECT_EQ(seg.text->color, sel ? kPal.selected_text : kPal.text);
      EXPECT_EQ(seg.semantics->role, glimra_compositor::semantics::Role::Tab);
      EXPECT_EQ(*seg.semantics->label, items[i]);
      EXPECT_EQ(seg.semantics->pressed, sel);
      EXPECT_EQ(seg.style.flex_grow, 1);
      EXPECT_EQ(seg.radius, 2);
      if (sel) {
        EXPECT_EQ(seg.background, kPal.selected);
        EXPECT_TRUE(seg.paint);
        EXPECT_FALSE(seg.hover_fill);
      } else {
        EXPECT_FALSE(seg.background);
        EXPECT_FALSE(seg.paint);
        EXPECT_EQ(seg.hover_fill, kPal.hover);
      }
    }
  }
}

TEST(Segmented, SharedFunctionObjectAndNoItems) {
  // A shared pointer is not invocable with an index, so segmented_view dereferences it.
  auto shared = std::make_shared<std::function<std::string(std::size_t)>>(pick);
  auto v = segmented_view<std::string>({"a", "b"}, 0, kPal, shared);
  EXPECT_EQ(v.node().children[1].on_click.get<std::string>(), "pick 1");

  // No items still gives a 28 px row, just with no segments.
  auto empty = segmented_view<std::string>({}, 0, kPal, pick);
  EXPECT_TRUE(empty.node().children.empty());
  EXPECT_EQ(empty.node().style.size.height.value, 28);
}

}  // namespace
