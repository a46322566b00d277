/*
 * Checks draw_commands_to_svg and Rgba::to_css: the header for a canvas size, each command kind's
 * element and attribute order, number formatting, gradient ids within one document, and escaping
 * of free text. body_of strips the fixed size-600 header and the closing tag, so most cases
 * compare only the elements. The hostile output is then parsed by expect_well_formed_xml.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quorin_render/draw.hpp"
#include "xml_check.hpp"

namespace quorin_render::draw {

using Cmd = DrawCommand;

namespace {
const Rgba kRed{1, 0, 0, 1};
const std::string kHead600 =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="600" height="600" viewBox="0 0 600 600">)svg";

// The header and tail checks do not stop the test; the 6 subtracted is the length of "</svg>".
std::string body_of(const std::vector<Cmd>& cmds) {
  std::string svg = draw_commands_to_svg(cmds, 600.0f);
  EXPECT_EQ(svg.rfind(kHead600, 0), 0u);
  EXPECT_TRUE(svg.ends_with("</svg>"));
  return svg.substr(kHead600.size(), svg.size() - kHead600.size() - 6);
}
}  // namespace

TEST(Svg, EmptyDocumentAndCanvasSize) {
  // The size is truncated to an integer: 600.9 writes 600, NaN writes 0, and 1e12 clamps to
  // 2147483647.
  EXPECT_EQ(draw_commands_to_svg({}, 600.0f), kHead600 + "</svg>");
  EXPECT_EQ(draw_commands_to_svg({}, 600.9f), kHead600 + "</svg>");
  EXPECT_EQ(draw_commands_to_svg({}, std::nanf("")),
            R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0" viewBox="0 0 0 0"></svg>)svg");
  EXPECT_EQ(
      draw_commands_to_svg({}, 1e12f),
      R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="2147483647" height="2147483647" viewBox="0 0 2147483647 2147483647"></svg>)svg");
}

TEST(Svg, CssColours) {
  struct Case {
    Rgba c;
    const char* css;
  };
  // Each channel is scaled by 255 and clamped to 0..255, so 1.2 → 255 and −0.1 → 0. Alpha is
  // written unclamped, in plain decimal.
  const Case cases[] = {
      {{1, 0, 0, 1}, "rgba(255,0,0,1)"},
      {{1.2f, -0.1f, 0.5f, 0.35f}, "rgba(255,0,128,0.35)"},  // 127.5 rounds away from zero
      {{0.0f, 0.0f, 0.0f, 0.5f}, "rgba(0,0,0,0.5)"},
      {{std::nanf(""), 0.0f, 0.0f, 2.0f}, "rgba(0,0,0,2)"},  // alpha unclamped, NaN channel 0
      {{0.0f, 0.0f, 0.0f, 1e-7f}, "rgba(0,0,0,0.0000001)"},  // never an exponent
  };
  for (const Case& c : cases) EXPECT_EQ(c.c.to_css(), c.css);
}

TEST(Svg, ElementsAndAttributeOrder) {
  // Circle without stroke or fill: "none" fill, no stroke attributes.
  EXPECT_EQ(body_of({Cmd::Circle{10, 20, 5, 2, std::nullopt, std::nullopt}}),
            R"svg(<circle cx="10.00" cy="20.00" r="5.00" fill="none"/>)svg");
  // Circles write the outline before the fill; polygons the fill before the outline.
  EXPECT_EQ(
      body_of({Cmd::Circle{1, 2, 3, 1.5f, kRed, Rgba{0, 0, 1, 0.5f}}}),
      R"svg(<circle cx="1.00" cy="2.00" r="3.00" stroke="rgba(255,0,0,1)" stroke-width="1.5" fill="rgba(0,0,255,0.5)"/>)svg");
  // Polygon fields run width, fill, stroke, points; each point prints as "x,y" with two decimals,
  // separated by spaces.
  EXPECT_EQ(
      body_of({Cmd::Polygon{0.8f, kRed, Rgba{0, 1, 0, 1}, {{1, 2}, {3.5f, -4}}}}),
      R"svg(<polygon points="1.00,2.00 3.50,-4.00" fill="rgba(255,0,0,1)" stroke="rgba(0,255,0,1)" stroke-width="0.8"/>)svg");
  // Empty points still write the attribute. A missing fill becomes "none", and a missing stroke
  // writes no stroke attributes.
  EXPECT_EQ(body_of({Cmd::Polygon{0, std::nullopt, std::nullopt, {}}}), R"svg(<polygon points="" fill="none"/>)svg");
  // A line without dash has no dasharray.
  EXPECT_EQ(
      body_of({Cmd::Line{0, 0, 1, 1, kRed, 0.4f, std::nullopt}, Cmd::Line{0, 0, 1, 1, kRed, 1, std::pair{4.0f, 2.5f}}}),
      R"svg(<line x1="0.00" y1="0.00" x2="1.00" y2="1.00" stroke="rgba(255,0,0,1)" stroke-width="0.4"/>)svg"
      R"svg(<line x1="0.00" y1="0.00" x2="1.00" y2="1.00" stroke="rgba(255,0,0,1)" stroke-width="1" stroke-dasharray="4,2.5"/>)svg");
  EXPECT_EQ(
      body_of({Cmd::Text{TextAnchor::End, 5, 6, 12, kRed, "Asc"}}),
      R"svg(<text x="5.00" y="6.00" font-size="12.00" fill="rgba(255,0,0,1)" text-anchor="end" dominant-baseline="central">Asc</text>)svg");
  EXPECT_EQ(
      body_of({Cmd::Path{1.2f, kRed, std::nullopt, "M 1 2 L 3 4"}}),
      R"svg(<path d="M 1 2 L 3 4" stroke="rgba(255,0,0,1)" stroke-width="1.2" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)svg");
  // A gradient writes its own defs block, then a circle filling from it with the same centre and
  // radius.
  EXPECT_EQ(body_of({Cmd::RadialGradient{300, 300, 10, kRed, Rgba{0, 0, 0, 0}}}),
            R"svg(<defs><radialGradient id="rg0" cx="300.00" cy="300.00" r="10.00" gradientUnits="userSpaceOnUse">)svg"
            R"svg(<stop offset="0%" stop-color="rgba(255,0,0,1)"/><stop offset="100%" stop-color="rgba(0,0,0,0)"/>)svg"
            R"svg(</radialGradient></defs><circle cx="300.00" cy="300.00" r="10.00" fill="url(#rg0)"/>)svg");
}

TEST(Svg, TwoDecimalsRoundTheExactValueTiesToEven) {
  const std::string s =
      body_of({Cmd::Circle{12.5f, 0.125f, -0.0f, 0, std::nullopt, std::nullopt},
               Cmd::Circle{0.375f, 1.005f, std::numeric_limits<float>::infinity(), 0, std::nullopt, std::nullopt}});
  // 12.5 and 0.125 are exact, so 0.125 ties to even, giving 0.12. −0.0 keeps its sign and infinity
  // prints as "inf".
  EXPECT_EQ(s, R"svg(<circle cx="12.50" cy="0.12" r="-0.00" fill="none"/>)svg"
               // 0.375 is exact: a tie, to even; 1.005f lies just below 1.005
               R"svg(<circle cx="0.38" cy="1.00" r="inf" fill="none"/>)svg");
}

TEST(Svg, GradientIdsCountPerDocument) {
  const std::vector<Cmd> three(3, Cmd::RadialGradient{0, 0, 1, kRed, kRed});
  // The id counter restarts on each call: two documents built from the same commands both use rg0
  // to rg2 and never reach rg3.
  for (int doc = 0; doc < 2; ++doc) {
    const std::string s = draw_commands_to_svg(three, 100);
    EXPECT_NE(s.find(R"svg(id="rg0")svg"), std::string::npos);
    EXPECT_NE(s.find(R"svg(url(#rg1))svg"), std::string::npos);
    EXPECT_NE(s.find(R"svg(id="rg2")svg"), std::string::npos);
    EXPECT_EQ(s.find("rg3"), std::string::npos);
  }
}

TEST(Svg, FreeTextIsEscapedAndWellFormed) {
  const std::string s = body_of({Cmd::Text{TextAnchor::Middle, 0, 0, 10, kRed, "\"A<B & C\" it's"}});
  // Text content escapes the double quote, < and &, but leaves the apostrophe as written.
  EXPECT_NE(s.find(">&quot;A&lt;B &amp; C&quot; it's</text>"), std::string::npos);

  // Path data is public and deserialisable: markup characters in it must not break the document.
  const std::vector<Cmd> hostile{
      Cmd::Text{TextAnchor::Start, 1, 2, 10, kRed, "a&b<c"},
      Cmd::Path{1, kRed, std::nullopt, "M 0 0 L 1 1\" onload=\"x&<y>"},
  };
  const std::string svg = draw_commands_to_svg(hostile, 50);
  // Inside the d attribute, quotes, & and < are escaped while > stays, so the injected quote
  // cannot end the attribute.
  EXPECT_NE(svg.find(R"svg(d="M 0 0 L 1 1&quot; onload=&quot;x&amp;&lt;y>")svg"), std::string::npos);
  // Ordinary path data is written unchanged.
  EXPECT_NE(body_of({Cmd::Path{1, kRed, std::nullopt, "M 1.5 -2 A 3 3 0 0 1 4 5 Z"}})
                .find(R"svg(d="M 1.5 -2 A 3 3 0 0 1 4 5 Z")svg"),
            std::string::npos);
  test_support::expect_well_formed_xml(svg, "hostile");
}

}  // namespace quorin_render::draw
