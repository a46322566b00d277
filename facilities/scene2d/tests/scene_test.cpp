/*
 * Tests the scene2d recorder. Each test builds scenes through Scene's drawing calls, reads them
 * back with a Decoder as DrawItems, and checks the recorded fields, counters and resources. The
 * fragment helper records one of each kind of object. The append test compares a host with the
 * fragment appended against the fragment decoded alone. Further tests cover reset, unbalanced
 * pops, shared fonts, and encodings cut short or corrupted.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene2d/scene.hpp"

namespace scene2d {
namespace {

// Walks the Decoder until next() gives nothing, keeping items in recorded order; on a damaged
// encoding the walk stops early, so the list is shorter.
std::vector<DrawItem> decode(const Scene& s) {
  std::vector<DrawItem> out;
  Decoder d(s.encoding());
  while (auto it = d.next()) out.push_back(std::move(*it));
  return out;
}

// A 2x1 image needs 2*1*4 = 8 bytes, which the list has, so this is not the empty image from_rgba8
// gives on a size mismatch.
Image tiny_image() { return Image::from_rgba8(2, 1, {255, 0, 0, 255, 0, 0, 255, 128}); }

// A fragment using every kind of object, so that append has to rebase every index.
Scene fragment(const Image& img) {
  Scene s;
  // The gradient's own scale(2) is composed with the shape's translate(1, 2), so the decoded brush
  // transform is {2,0,0,2,1,2}.
  s.fill(Fill::EvenOdd, Affine::translate(1, 2),
         Gradient::linear({0, 0}, {10, 0}, {{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}}, Extend::Reflect),
         Affine::scale(2), Rect{0, 0, 10, 10});
  // The circle clips the layer, which the pop_layer below closes, so the counters end with one
  // clip and none open.
  s.push_layer({Mix::Normal, Compose::SrcOver}, 0.5f, Affine::identity(), Circle{{5, 5}, 5});
  s.stroke(Stroke(3).with_join(Join::Bevel).with_caps(Cap::Square).with_dashes(1, {4, 2}), Affine::identity(),
           Color{0, 1, 0, 1}, std::nullopt, Line{{0, 0}, {10, 10}});
  s.draw_image(img, Affine::scale(3));
  s.pop_layer();
  s.draw_blurred_rounded_rect(Affine::identity(), Rect{0, 0, 8, 4}, Color{0, 0, 0, 0.5f}, 2, 3);
  return s;
}

TEST(Scene, DecodesWhatWasRecorded) {
  const Image img = tiny_image();
  const Scene s = fragment(img);
  const auto items = decode(s);
  // In order: fill, begin layer, stroke, image, end layer, blurred rect.
  ASSERT_EQ(items.size(), 6u);

  const DrawItem& g = items[0];
  EXPECT_EQ(g.tag, DrawTag::Path);
  EXPECT_FALSE(g.is_stroke);
  EXPECT_EQ(g.fill, Fill::EvenOdd);
  EXPECT_EQ(g.transform, Affine::translate(1, 2));
  EXPECT_EQ(g.brush.kind, BrushKind::Linear);
  EXPECT_EQ(g.brush.transform, (Affine{2, 0, 0, 2, 1, 2}));  // composed with the shape's
  ASSERT_EQ(g.brush.stops.size(), 2u);
  EXPECT_EQ(g.brush.stops[1].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(g.brush.extend, Extend::Reflect);
  // The rectangle decodes to five path tags.
  EXPECT_EQ(g.path.tags().size(), 5u);

  EXPECT_EQ(items[1].tag, DrawTag::BeginLayer);
  EXPECT_EQ(items[1].alpha, 0.5f);
  const DrawItem& st = items[2];
  EXPECT_TRUE(st.is_stroke);
  EXPECT_EQ(st.line_width, 3);
  EXPECT_EQ(st.join, Join::Bevel);
  EXPECT_EQ(st.end_cap, Cap::Square);
  EXPECT_EQ(st.dashes, (std::vector<double>{4, 2}));
  EXPECT_EQ(st.dash_offset, 1);
  EXPECT_EQ(st.brush.color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(items[3].brush.kind, BrushKind::Image);
  EXPECT_EQ(items[3].brush.image->id(), img.id());
  EXPECT_EQ(items[4].tag, DrawTag::EndLayer);
  EXPECT_EQ(items[5].rect, (Rect{0, 0, 8, 4}));
  EXPECT_EQ(items[5].std_dev, 3);

  const Counters& c = s.encoding().counters;
  EXPECT_EQ(c.paths, 4u);
  EXPECT_EQ(c.clips, 1u);
  EXPECT_EQ(c.open_clips, 0u);
}

// Appending under a transform gives exactly what drawing the fragment's objects under that
// transform gives, whatever precedes it.
TEST(Scene, AppendRebasesAndPremultiplies) {
  const Image img = tiny_image();
  Scene host;
  host.fill(Fill::NonZero, Affine::scale(5),
            Gradient::radial({0, 0}, 1, {0, 0}, 4, {{0, Color{1, 1, 1, 1}}, {1, Color{0, 0, 0, 1}}}), std::nullopt,
            Rect{0, 0, 1, 1});
  host.draw_image(tiny_image(), Affine::identity());
  // Two items (gradient fill and image), which the path counter check below adds as 2.
  const std::size_t host_items = decode(host).size();

  const Scene frag = fragment(img);
  host.append(frag, Affine::translate(40, 0));
  const auto all = decode(host);
  const auto alone = decode(frag);
  ASSERT_EQ(all.size(), host_items + alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    const DrawItem& a = all[host_items + i];
    const DrawItem& b = alone[i];
    EXPECT_EQ(a.tag, b.tag) << i;
    if (b.tag != DrawTag::EndLayer) {
      // An EndLayer item carries no transform of its own to compare.
      EXPECT_EQ(a.transform, Affine::translate(40, 0) * b.transform) << i;
    }
    EXPECT_EQ(a.brush.kind, b.brush.kind) << i;
    EXPECT_EQ(a.path.to_bez_path().elements().size(), b.path.to_bez_path().elements().size()) << i;
    // Only path items with a gradient or image brush carry a brush transform and stops.
    if (b.brush.kind != BrushKind::Solid && b.tag == DrawTag::Path) {
      EXPECT_EQ(a.brush.transform, Affine::translate(40, 0) * b.brush.transform) << i;
      EXPECT_EQ(a.brush.stops.size(), b.brush.stops.size()) << i;
      if (!b.brush.stops.empty()) {
        EXPECT_EQ(a.brush.stops[0].color, b.brush.stops[0].color) << i;
      }
    }
    EXPECT_EQ(a.dashes, b.dashes) << i;
  }
  EXPECT_EQ(all.back().std_dev, 3);
  // The image is the fragment's fourth item, and after rebasing its brush still refers to the same
  // image.
  EXPECT_EQ(all[host_items + 3].brush.image->id(), img.id());
  EXPECT_EQ(host.encoding().counters.paths, 2u + frag.encoding().counters.paths);

  // A scene appended to itself doubles.
  Scene twice = frag;
  // The source is the scene itself; its copy still holds all items, so the last item is the
  // blurred rect drawn under identity, now translate(0, 10).
  twice.append(twice, Affine::translate(0, 10));
  EXPECT_EQ(decode(twice).size(), 2 * alone.size());
  EXPECT_EQ(decode(twice).back().transform, Affine::translate(0, 10));
}

// Runs keep their own font when appended fonts are shared with the entry before them.
TEST(Scene, AppendSharesARepeatedFontAndKeepsEachRunsFont) {
  const Font a = Font::from_data(nullptr), b = Font::from_data(nullptr);
  const Glyph g[] = {{1, 0, 0}};
  Scene frag;
  // Three runs with fonts a, a, b.
  for (const Font* f : {&a, &a, &b}) frag.draw_glyphs(*f).draw(Fill::NonZero, g);
  Scene host;
  host.draw_glyphs(a).draw(Fill::NonZero, g);
  host.append(frag, Affine::translate(5, 0));
  host.append(frag);
  const Resources& res = host.encoding().resources;
  // 1 host run plus 3 runs from each of two appends = 7.
  ASSERT_EQ(res.glyph_runs.size(), 7u);
  // A font entry is reused only when it equals the entry just before it: a | a b | a b gives 4.
  EXPECT_EQ(res.fonts.size(), 4u);  // a | (a a) b | a (a) b
  for (const GlyphRun& run : res.glyph_runs) {
    ASSERT_LT(run.font_index, res.fonts.size());
    // Every run's index must land on an entry holding its own font.
    EXPECT_EQ(res.fonts[run.font_index].data_id(), run.font_id);
  }
}

TEST(Scene, ResetKeepsCapacityAndUnbalancedPopsAreIgnored) {
  Scene s = fragment(tiny_image());
  const auto cap = s.encoding().path_data.capacity();
  s.reset();
  EXPECT_TRUE(s.encoding().path_data.empty());
  EXPECT_TRUE(s.encoding().resources.images.empty());
  // Reset empties the streams but keeps their allocated capacity.
  EXPECT_EQ(s.encoding().path_data.capacity(), cap);
  // A pop with no open layer records no draw tag.
  s.pop_layer();
  EXPECT_TRUE(s.encoding().draw_tags.empty());
  // An image whose size does not match its pixels is an empty image.
  EXPECT_EQ(Image::from_rgba8(3, 3, {1, 2, 3}).width(), 0u);
}

// Damaged encodings end the walk instead of reading past a stream.
TEST(Scene, DecoderStopsAtDamagedData) {
  Scene s = fragment(tiny_image());
  Encoding e = s.encoding();
  // The first item, a rectangle, needs five path tags, so three make the decoder stop before
  // yielding anything.
  e.path_tags.resize(3);
  EXPECT_FALSE(Decoder(e).next().has_value());
  Encoding f = s.encoding();
  f.draw_data[0] = 999;  // a transform index out of range
  EXPECT_FALSE(Decoder(f).next().has_value());
}

}  // namespace
}  // namespace scene2d
