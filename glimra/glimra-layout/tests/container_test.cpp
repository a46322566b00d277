// The container step flexbox and grid share: a container's own box for one layout call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "support.hpp"

namespace container_test {

using namespace layout_test;
using engine::Avail;
using engine::ContainerBox;
using engine::LayoutInput;
using engine::OptF;
using engine::OptSize;

// Holds one resolve_container input together with the expected known size, content-box size and
// space offered to children. An empty optional means the axis stays unresolved.
struct Case {
  const char* name;
  Style style;
  LayoutInput in;
  OptSize known, inner;
  Size<Avail> avail;
};

// Offers a definite w by h and uses the same numbers as the parent size, so percentages resolve
// against them.
LayoutInput offered(float w, float h) {
  LayoutInput in;
  in.avail = {Avail::definite(w), Avail::definite(h)};
  in.parent_size = {w, h};
  return in;
}

Style padded(Style s, float p) {
  s.padding = all(p);
  return s;
}

std::vector<Case> cases() {
  std::vector<Case> out;
  out.push_back({"a sized box: its content box is offered whole",
                 padded(sized(100, 50), 5),
                 offered(400, 300),
                 {100.0f, 50.0f},
                 {90.0f, 40.0f},
                 {Avail::definite(90), Avail::definite(40)}});
  {
    // 300 less 10 + 10 of margin and 4 + 4 of padding leaves 272. 200 less 8 of padding leaves
    // 192, so the first two margin sides are the horizontal ones.
    Style s = padded(Style{}, 4);
    s.margin = {px(10), px(10), px(0), px(0)};
    out.push_back({"an auto box: the space less margins, padding and border",
                   s,
                   offered(300, 200),
                   {},
                   {},
                   {Avail::definite(272), Avail::definite(192)}});
  }
  // A width of 4 cannot hold 5 + 5 of padding, so the border box grows to 10 and the content width
  // is 0.
  out.push_back({"padding and border floor a smaller size",
                 padded(sized(4, 30), 5),
                 offered(400, 300),
                 {10.0f, 30.0f},
                 {0.0f, 20.0f},
                 {Avail::definite(0), Avail::definite(20)}});
  {
    Style s;
    s.size.width = px(100);
    // A ratio of 2 gives a height of 100 / 2 = 50, which the maximum of 40 cuts down.
    s.aspect_ratio = 2.0f;
    s.max_size.height = px(40);
    out.push_back({"the ratio gives the height, the maximum clamps it",
                   s,
                   offered(400, 300),
                   {100.0f, 40.0f},
                   {100.0f, 40.0f},
                   {Avail::definite(100), Avail::definite(40)}});
  }
  {
    Style s = sized(500, 10);
    s.max_size.width = px(200);
    // The maximum cuts the width of 500 to 200. 10% of the 300 parent height is 30, which lifts
    // the height of 10.
    s.min_size.height = pct(10);
    out.push_back({"min and max clamp the style's size",
                   s,
                   offered(400, 300),
                   {200.0f, 30.0f},
                   {200.0f, 30.0f},
                   {Avail::definite(200), Avail::definite(30)}});
  }
  {
    LayoutInput in = offered(400, 300);
    // The known width of 80 replaces the style's 200, while the style's height of 20 still
    // applies.
    in.known.width = 80.0f;
    out.push_back({"a size the parent decided wins over the style's",
                   sized(200, 20),
                   in,
                   {80.0f, 20.0f},
                   {80.0f, 20.0f},
                   {Avail::definite(80), Avail::definite(20)}});
  }
  {
    LayoutInput in = offered(400, 300);
    // Only the width is content-only, so it stays unresolved and the max-content offer passes
    // through unchanged.
    in.content_only = {true, false};
    in.avail.width = Avail::max_content();
    out.push_back({"a content-only axis leaves the style's size aside",
                   sized(200, 20),
                   in,
                   {std::nullopt, 20.0f},
                   {std::nullopt, 20.0f},
                   {Avail::max_content(), Avail::definite(20)}});
  }
  return out;
}

// Comparing as strings shows an absent value or an indefinite offer readably on failure.
std::string str(OptF v) { return v ? std::to_string(*v) : "none"; }
std::string str(Avail a) {
  return a.is_definite() ? std::to_string(a.px) : a.kind == Avail::Kind::MinContent ? "min-content" : "max-content";
}

TEST(ContainerBox, CaseTable) {
  for (const Case& c : cases()) {
    const ContainerBox box = engine::resolve_container(c.style, c.in);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(str(box.known.width), str(c.known.width));
    EXPECT_EQ(str(box.known.height), str(c.known.height));
    EXPECT_EQ(str(box.inner.width), str(c.inner.width));
    EXPECT_EQ(str(box.inner.height), str(c.inner.height));
    EXPECT_EQ(str(box.avail.width), str(c.avail.width));
    EXPECT_EQ(str(box.avail.height), str(c.avail.height));
  }
}

// The second fit_inner argument picks the axis: true for width and false for height, as the checks
// below bear out. The content origin sits one padding in.
TEST(ContainerBox, ContentFitsWithinTheMinAndMaxSizes) {
  Style s = padded(Style{}, 5);
  s.min_size.width = px(100);
  s.max_size.height = px(20);
  const ContainerBox box = engine::resolve_container(s, offered(400, 300));
  EXPECT_EQ(box.fit_inner(30, true), 90.0f);    // the minimum border box holds 90 of content
  EXPECT_EQ(box.fit_inner(300, true), 300.0f);  // no maximum on this axis
  EXPECT_EQ(box.fit_inner(50, false), 10.0f);   // the maximum border box leaves 10
  s.max_size.height = px(4);                    // below padding: no room for content at all
  EXPECT_EQ(engine::resolve_container(s, offered(400, 300)).fit_inner(50, false), 0.0f);
  EXPECT_EQ(box.content_origin().x, 5.0f);
}

}  // namespace container_test
