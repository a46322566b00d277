#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "fixture.hpp"
#include "quorin_render/geometry.hpp"
#include "quorin_render/wheel.hpp"
#include "xml_check.hpp"

namespace quorin_render::draw {

using Cmd = DrawCommand;
using fixture::Body;
using palette::Palette;

namespace {

constexpr float S = 600.0f;
constexpr float R = 0.45f * S;  // zoom 1
constexpr float CX = S / 2, CY = S / 2;

float radius_of(float x, float y) { return std::hypot(x - CX, y - CY); }

// The longitude drawn at (x, y) for a wheel whose ascendant is `asc` (rotation 0).
float lon_at(float x, float y, float asc) {
  const float theta = std::atan2(y - CY, x - CX) * 180.0f / 3.14159265f;
  float lon = asc + 180.0f - theta;
  lon = std::fmod(lon, 360.0f);
  return lon < 0 ? lon + 360.0f : lon;
}

// Copies, so the results may outlive the command list.
std::vector<Cmd::Text> texts(const std::vector<Cmd>& cmds) {
  std::vector<Cmd::Text> out;
  for (const Cmd& c : cmds)
    if (const auto* t = c.get_if<Cmd::Text>()) out.push_back(*t);
  return out;
}

// Coordinate labels: texts with a minute mark, drawn in the foreground colour at the natal
// labels' size (an overlay's degrees, also in the foreground colour, are smaller); `k` is the
// zoom's size factor.
std::vector<Cmd::Text> coord_labels(const std::vector<Cmd>& cmds, const Palette& p, float k = 1.0f) {
  std::vector<Cmd::Text> out;
  for (const Cmd::Text& t : texts(cmds))
    if (t.text.find('\'') != std::string::npos && t.color == p.foreground && t.size == 0.018f * S * k) out.push_back(t);
  return out;
}

RenderModel with_layers(std::vector<Layer> layers, float asc = 0.0f) {
  RenderModel m;
  m.asc = asc;
  m.dsc = asc + 180.0f;
  m.mc = asc + 270.0f;
  m.ic = asc + 90.0f;
  m.layers = std::move(layers);
  return m;
}

}  // namespace

TEST(Wheel, EmptyModelFrame) {
  const RenderModel empty = with_layers({});
  const auto [cmds, hits] = compose_wheel_with_hits(empty, CompositionOpts::defaults());
  ASSERT_EQ(cmds.size(), 64u);
  EXPECT_TRUE(hits.hits.empty());
  std::string tags;
  for (const Cmd& c : cmds) tags += static_cast<char>('0' + c.tag());
  EXPECT_EQ(tags,
            "55"
            "0000"
            "00" +
                std::string(12, '3') + std::string(36, '1') +
                "00"
                "11"
                "2222");
  const auto t = texts(cmds);
  EXPECT_EQ(t[0].text, "Asc");
  EXPECT_EQ(t[1].text, "Desc");
  EXPECT_EQ(t[2].text, "MC");
  EXPECT_EQ(t[3].text, "IC");
  const auto* sector = cmds[8].get_if<Cmd::Polygon>();
  EXPECT_EQ(sector->points.size(), 18u);
  EXPECT_EQ(sector->fill, Palette::dark().sign("aries").with_alpha(0.16f));
  EXPECT_EQ(compose_wheel(empty, CompositionOpts::defaults()), cmds);

  CompositionOpts no_rim;
  no_rim.show_rim = false;
  auto without_rim = cmds;
  without_rim.erase(without_rim.begin() + 2, without_rim.begin() + 6);
  EXPECT_EQ(compose_wheel(empty, no_rim), without_rim);

  CompositionOpts no_angles;
  no_angles.show_angles = false;
  EXPECT_EQ(compose_wheel(empty, no_angles), std::vector<Cmd>(cmds.begin(), cmds.end() - 6));
}

TEST(Wheel, ZoomBelowATenthCountsAsATenth) {
  const RenderModel m = fixture::full_chart();
  CompositionOpts tenth;
  tenth.zoom = 0.1f;
  const auto expected = compose_wheel(m, tenth);
  for (float z : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
    CompositionOpts o;
    o.zoom = z;
    EXPECT_EQ(compose_wheel(m, o), expected) << z;
  }
  const auto* frame = expected[6].get_if<Cmd::Circle>();  // first frame circle: radius R
  EXPECT_FLOAT_EQ(frame->r, 0.045f * S);
}

TEST(Wheel, AscendantAtTheLeftAndRotationTurnsCounterClockwise) {
  RenderModel m = with_layers({}, 123.0f);
  for (float rotation : {0.0f, 90.0f}) {
    CompositionOpts o;
    o.rotation = rotation;
    const auto cmds = compose_wheel(m, o);
    const Cmd::Text asc = texts(cmds)[0];
    const auto* axis = cmds[cmds.size() - 6].get_if<Cmd::Line>();
    ASSERT_EQ(asc.text, "Asc");
    if (rotation == 0.0f) {
      EXPECT_LT(asc.x, CX);
      EXPECT_NEAR(asc.y, CY, 1e-3);
      EXPECT_LT(axis->x1, CX);
      EXPECT_NEAR(axis->y1, CY, 1e-3);
    } else {
      EXPECT_NEAR(asc.x, CX, 1e-3);
      EXPECT_GT(asc.y, CY);
    }
    EXPECT_NEAR(radius_of(asc.x, asc.y), R + 0.025f * S, 1e-3);
    EXPECT_EQ(axis->dash, (std::pair{4.0f, 4.0f}));
  }
}

TEST(Wheel, DiscCentreShiftsFromTheBackground) {
  for (const Palette& p : {Palette::dark(), Palette::light(), Palette::print()}) {
    CompositionOpts o;
    o.palette = p;
    const auto cmds = compose_wheel(with_layers({}), o);
    const auto* halo = cmds[0].get_if<Cmd::RadialGradient>();
    const auto* disc = cmds[1].get_if<Cmd::RadialGradient>();
    EXPECT_FLOAT_EQ(halo->r, (R + 0.02f * S) * 1.22f);
    EXPECT_EQ(halo->inner, p.background.with_alpha(0.85f));
    EXPECT_EQ(halo->outer, p.background.with_alpha(0.0f));
    EXPECT_EQ(disc->outer, p.background);
    const float shift = p.is_dark ? 0.06f : -0.045f;
    EXPECT_FLOAT_EQ(disc->inner.r, std::fmin(p.background.r + shift, 1.0f));
    EXPECT_FLOAT_EQ(disc->inner.b, std::fmin(p.background.b + shift, 1.0f));
    EXPECT_EQ(disc->inner.a, 1.0f);
  }
}

TEST(Wheel, CuspLinesAndHouseNumbers) {
  CompositionOpts o;
  o.show_coords = false;
  auto cusp_lines = [&](const RenderModel& m) {
    const auto cmds = compose_wheel(m, o);
    std::vector<Cmd::Line> out;
    for (const Cmd& c : cmds)
      if (const auto* l = c.get_if<Cmd::Line>(); l && std::fabs(radius_of(l->x1, l->y1) - 0.64f * R) < 0.01f)
        out.push_back(*l);
    return out;
  };
  const auto twelve = cusp_lines(with_layers({fixture::cusps_layer("natal", fixture::natal_cusps())}));
  ASSERT_EQ(twelve.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    const bool accent = i % 3 == 0;
    EXPECT_EQ(twelve[i].width, accent ? 1.8f : 0.8f) << i;
    EXPECT_EQ(twelve[i].color, accent ? Palette::dark().angles : Palette::dark().ring_line) << i;
    EXPECT_NEAR(radius_of(twelve[i].x2, twelve[i].y2), 0.76f * R, 0.01f);
  }
  const std::vector<float> nine(fixture::natal_cusps().begin(), fixture::natal_cusps().begin() + 9);
  const auto lines9 = cusp_lines(with_layers({fixture::cusps_layer("natal", nine)}));
  ASSERT_EQ(lines9.size(), 9u);
  int accents = 0;
  for (const auto& l : lines9) accents += l.width == 1.8f;
  EXPECT_EQ(accents, 3);

  // A house number at 362° lands where one at 2° would.
  Layer a = fixture::cusps_layer("natal", {358});
  Layer b = fixture::cusps_layer("natal", {-2});
  EXPECT_EQ(a.glyphs[0].lon, 362.0f);
  const auto ta = texts(compose_wheel(with_layers({a}), o));
  const auto tb = texts(compose_wheel(with_layers({b}), o));
  ASSERT_EQ(ta[0].text, "1");
  EXPECT_NEAR(ta[0].x, tb[0].x, 1e-3);
  EXPECT_NEAR(ta[0].y, tb[0].y, 1e-3);
  EXPECT_NEAR(radius_of(ta[0].x, ta[0].y), 0.7f * R, 1e-3);
  EXPECT_EQ(ta[0].color, Palette::dark().muted);
}

TEST(Wheel, LayersTheWheelDoesNotDraw) {
  const auto frame = compose_wheel(with_layers({}), CompositionOpts::defaults());
  const auto m = with_layers({
      fixture::bodies_layer("lots", {{"lot:Fo", 10}}, LayerKind::Lots),
      fixture::bodies_layer("fixed_stars", {{"regulus", 150}}, LayerKind::FixedStars),
      fixture::bodies_layer("midpoints", {{"sun/moon", 70}}, LayerKind::Midpoints),
  });
  EXPECT_EQ(compose_wheel(m, CompositionOpts::defaults()), frame);
}

TEST(Wheel, NatalHitsClusterSizesAndRetrogradeDots) {
  const auto hit_radius = [](float f, float scale) { return 1.6f * 0.0175f * S * f * scale; };
  struct Case {
    std::vector<Body> bodies;
    std::vector<float> factors;
  };
  const Case cases[] = {
      {{{"sun", 10}, {"moon", 100}}, {1, 1}},
      {{{"sun", 10}, {"moon", 12}}, {0.88f, 0.88f}},
      {{{"sun", 10}, {"moon", 18}, {"mars", 26}, {"venus", 120}}, {0.78f, 0.78f, 0.78f, 1}},
  };
  for (const Case& c : cases) {
    const auto [cmds, hits] = compose_wheel_with_hits(with_layers({fixture::bodies_layer("natal", c.bodies)}), {});
    ASSERT_EQ(hits.hits.size(), c.bodies.size());
    for (std::size_t i = 0; i < c.bodies.size(); ++i) {
      EXPECT_EQ(hits.hits[i].key, c.bodies[i].key);
      // The scale is 1 − 0.5·(remaining overlap), which stays just under 0.001 after spreading.
      EXPECT_NEAR(hits.hits[i].r, hit_radius(c.factors[i], 1.0f), 1e-2) << i;
      EXPECT_NEAR(radius_of(hits.hits[i].x, hits.hits[i].y), 0.7f * R, 1e-3);
    }
  }
  // Two bodies 2° apart are pushed apart, by at most 12° each.
  const auto [cmds2, hits2] =
      compose_wheel_with_hits(with_layers({fixture::bodies_layer("natal", {{"sun", 10}, {"moon", 12}})}), {});
  const float a0 = lon_at(hits2.hits[0].x, hits2.hits[0].y, 0), a1 = lon_at(hits2.hits[1].x, hits2.hits[1].y, 0);
  EXPECT_NEAR(a1 - a0, 10.0f, 0.01f);
  EXPECT_NEAR(a0, 6.0f, 0.01f);

  // 36 glyphs are not spread: overlap 1, scale 0.6 everywhere.
  std::vector<Body> many;
  for (int i = 0; i < 36; ++i) many.push_back({"moon", 10.0f * static_cast<float>(i) + 0.5f});
  const auto [cmds36, hits36] = compose_wheel_with_hits(with_layers({fixture::bodies_layer("natal", many)}), {});
  ASSERT_EQ(hits36.hits.size(), 36u);
  for (const auto& h : hits36.hits) EXPECT_NEAR(h.r, hit_radius(1.0f, 0.6f), 2e-3);

  // A retrograde body gets one filled dot below and to the right of its symbol.
  const auto count_dots = [](const std::vector<Cmd>& cmds, Rgba color) {
    int n = 0;
    for (const Cmd& c : cmds)
      if (const auto* k = c.get_if<Cmd::Circle>(); k && !k->stroke && k->fill == color) ++n;
    return n;
  };
  const Rgba mars = Palette::dark().mars;  // the mars glyph itself has no filled dot
  const auto direct = compose_wheel(with_layers({fixture::bodies_layer("natal", {{"mars", 50}})}), {});
  const auto retro = compose_wheel(with_layers({fixture::bodies_layer("natal", {{"mars", 50, true}})}), {});
  EXPECT_EQ(count_dots(direct, mars), 0);
  ASSERT_EQ(count_dots(retro, mars), 1);
  const auto [_, h] = compose_wheel_with_hits(with_layers({fixture::bodies_layer("natal", {{"mars", 50, true}})}), {});
  for (const Cmd& c : retro)
    if (const auto* k = c.get_if<Cmd::Circle>(); k && !k->stroke && k->fill == mars) {
      EXPECT_GT(k->cx, h.hits[0].x);
      EXPECT_GT(k->cy, h.hits[0].y);
    }
}

TEST(Wheel, OtherBodyLayersUseTheOverlayStyle) {
  const auto m = with_layers(
      {fixture::bodies_layer("ascensional", {{"sun", 40}}), fixture::bodies_layer("progression", {{"moon", 200}})});
  const auto [cmds, hits] = compose_wheel_with_hits(m, {});
  EXPECT_TRUE(hits.hits.empty());
  EXPECT_TRUE(coord_labels(cmds, Palette::dark()).empty());
  // The disc before each symbol: on the 0.7·R ring for "ascensional", 0.33·R for "progression".
  std::vector<const Cmd::Circle*> discs;
  for (const Cmd& c : cmds)
    if (const auto* k = c.get_if<Cmd::Circle>(); k && k->stroke_width == 1.2f) discs.push_back(k);
  ASSERT_EQ(discs.size(), 2u);
  EXPECT_NEAR(radius_of(discs[0]->cx, discs[0]->cy), 0.7f * R, 1e-3);
  EXPECT_NEAR(radius_of(discs[1]->cx, discs[1]->cy), 0.33f * R, 1e-3);
  EXPECT_EQ(discs[0]->stroke, Palette::dark().sun);
  EXPECT_EQ(discs[0]->fill, Palette::dark().background.with_alpha(0.92f));
  EXPECT_FLOAT_EQ(discs[0]->r, 0.0175f * S);

  CompositionOpts light;
  light.palette = Palette::light();
  for (const Cmd& c : compose_wheel(m, light)) {
    if (const auto* k = c.get_if<Cmd::Circle>(); k && k->stroke_width == 1.2f) {
      EXPECT_EQ(k->fill, (Rgba{1, 1, 1, 0.92f}));
    }
  }
}

TEST(Wheel, AspectLineStrengthAndMinorAspects) {
  const auto natal = fixture::bodies_layer("natal", {{"sun", 0}, {"moon", 150}, {"mars", 270}});
  const auto lines = fixture::lines_layer("natal", {LineSeg{"square", "sun", "mars", 0, 270, 1.0f, 0.0f},
                                                    LineSeg{"quincunx", "sun", "moon", 0, 150, 1.0f, 0.0f},
                                                    LineSeg{"trine", "moon", "mars", 150, 270, 0.5f, 9.0f}});
  const auto m = with_layers({natal, lines});
  CompositionOpts o;
  o.show_coords = false;
  auto drawn = [&](const CompositionOpts& opts) {
    std::vector<Cmd::Line> out;
    for (const Cmd& c : compose_wheel(m, opts))
      if (const auto* l = c.get_if<Cmd::Line>(); l && std::fabs(radius_of(l->x1, l->y1) - 0.64f * R) < 0.01f &&
                                                 std::fabs(radius_of(l->x2, l->y2) - 0.64f * R) < 0.01f)
        out.push_back(*l);
    return out;
  };
  const auto plain = drawn(o);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].color, Palette::dark().square.with_alpha(1.0f));
  EXPECT_FLOAT_EQ(plain[0].width, 3.0f);
  EXPECT_FLOAT_EQ(plain[1].color.a, 0.384f * 0.5f);
  EXPECT_FLOAT_EQ(plain[1].width, 0.8f);
  o.show_minor_aspects = true;
  const auto all = drawn(o);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].color, Palette::dark().minor_aspect.with_alpha(1.0f));
}

TEST(Wheel, FocusDimsWhatIsUnrelated) {
  const auto natal = fixture::bodies_layer("natal", {{"sun", 0}, {"moon", 60}, {"mars", 180}, {"venus", 270}});
  const auto lines = fixture::lines_layer(
      "natal", {LineSeg{"sextile", "sun", "moon", 0, 60, 1, 0}, LineSeg{"opposition", "mars", "sun", 180, 0, 1, 0},
                LineSeg{"square", "mars", "venus", 180, 270, 1, 0}});
  const auto transit_ring = fixture::bodies_layer("progression", {{"sun", 120}});
  const auto m = with_layers({natal, lines, transit_ring});
  const Palette p = Palette::dark();

  // Every drawn body colour, by its key's palette colour.
  auto stroke_alpha = [&](const std::vector<Cmd>& cmds, Rgba body, float radius) {
    std::vector<float> alphas;
    for (const Cmd& c : cmds)
      if (const auto* k = c.get_if<Cmd::Circle>(); k && k->stroke && k->stroke->r == body.r && k->stroke->g == body.g &&
                                                   std::fabs(radius_of(k->cx, k->cy) - radius) < 0.5f * R * 0.1f)
        alphas.push_back(k->stroke->a);
    return alphas;
  };
  CompositionOpts none;
  const auto plain = compose_wheel(m, none);
  CompositionOpts focus;
  focus.focus = "sun";
  const auto dimmed = compose_wheel(m, focus);
  // The natal Sun (a circle glyph) keeps its alpha; the progressed Sun's disc is dimmed.
  EXPECT_EQ(stroke_alpha(dimmed, p.sun, 0.7f * R), stroke_alpha(plain, p.sun, 0.7f * R));
  const auto prog = stroke_alpha(dimmed, p.sun, 0.33f * R);
  ASSERT_FALSE(prog.empty());
  for (float a : prog) EXPECT_FLOAT_EQ(a, 0.18f);
  // Moon and Mars (partners) keep their colours; Venus is dimmed.
  const auto colours = [](const std::vector<Cmd>& cmds, Rgba body) {
    int full = 0, dim = 0;
    for (const Cmd& c : cmds) {
      std::optional<Rgba> col;
      if (const auto* path = c.get_if<Cmd::Path>()) col = path->stroke;
      if (const auto* line = c.get_if<Cmd::Line>()) col = line->color;
      if (const auto* k = c.get_if<Cmd::Circle>()) col = k->stroke;
      if (!col || col->r != body.r || col->g != body.g || col->b != body.b) continue;
      if (col->a == body.a) ++full;
      if (col->a == body.a * 0.18f) ++dim;
    }
    return std::pair{full, dim};
  };
  EXPECT_EQ(colours(dimmed, p.moon).second, 0);
  EXPECT_GT(colours(dimmed, p.mars).first, 0);
  EXPECT_EQ(colours(dimmed, p.mars).second, 0);
  EXPECT_EQ(colours(dimmed, p.venus).first, 0);
  EXPECT_GT(colours(dimmed, p.venus).second, 0);
  EXPECT_EQ(colours(plain, p.venus).second, 0);

  // Lines touching the Sun keep their alpha; the Mars–Venus square is dimmed.
  const auto line_alpha = [&](const std::vector<Cmd>& cmds, Rgba aspect) {
    for (const Cmd& c : cmds)
      if (const auto* l = c.get_if<Cmd::Line>(); l && l->color.r == aspect.r && l->color.g == aspect.g)
        return l->color.a;
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(line_alpha(dimmed, p.sextile), 1.0f);
  EXPECT_FLOAT_EQ(line_alpha(dimmed, p.opposition), 1.0f);
  EXPECT_FLOAT_EQ(line_alpha(dimmed, p.square), 0.18f);
  EXPECT_FLOAT_EQ(line_alpha(plain, p.square), 1.0f);
}

TEST(Wheel, OverlayLinesEndAtTheOverlayBodyNotTheDisplacedNatalOne) {
  // Natal Mars is crowded by Venus and displaced; the transit line still ends at its own lon_b.
  const auto natal = fixture::bodies_layer("natal", {{"sun", 100}, {"mars", 190}, {"venus", 191}});
  const auto lines = fixture::lines_layer("transit", {LineSeg{"square", "sun", "mars", 11, 190, 1, 0}});
  const auto m = with_layers({natal, lines});
  const auto [cmds, hits] = compose_wheel_with_hits(m, {});
  const Cmd::Line* line = nullptr;
  for (const Cmd& c : cmds)
    if (const auto* l = c.get_if<Cmd::Line>(); l && l->color.r == Palette::dark().square.r) line = l;
  ASSERT_NE(line, nullptr);
  EXPECT_NEAR(line->x1, hits.hits[0].x, 1e-3);  // the natal Sun's symbol at 0.7·R
  EXPECT_NEAR(line->y1, hits.hits[0].y, 1e-3);
  EXPECT_NEAR(radius_of(line->x2, line->y2), 0.43f * R, 1e-3);
  EXPECT_NEAR(lon_at(line->x2, line->y2, 0), 190.0f, 1e-2);
  EXPECT_GT(std::fabs(lon_at(hits.hits[1].x, hits.hits[1].y, 0) - 190.0f), 1.0f);
}

TEST(Wheel, OuterBodiesStandOnTheirRingWithTheirDegreeAndTheirLinesEndThere) {
  const Palette p = Palette::dark();
  const auto natal = fixture::bodies_layer("natal", {{"sun", 100}, {"moon", 250}});
  Layer transit = fixture::bodies_layer("transit", {{"mars", 10}, {"saturn", 190, true}}, LayerKind::OuterBodies);
  transit.radius = 0.82f;
  const auto lines = fixture::lines_layer("transit", {LineSeg{"square", "sun", "mars", 100, 10, 1, 0},
                                                      LineSeg{"opposition", "sun", "saturn", 100, 190, 1, 0}});
  const auto progression = fixture::bodies_layer("progression", {{"venus", 130}});
  const auto m = with_layers({natal, transit, lines, progression});
  const auto cmds = compose_wheel(m, {});

  // Each transiting body: a disc on the 0.82·R ring, its symbol, and its degree in the
  // foreground colour, which every palette makes as readable as the natal labels.
  std::map<std::string, std::pair<float, float>> discs;
  for (const Cmd& c : cmds)
    if (const auto* k = c.get_if<Cmd::Circle>(); k && k->stroke_width == 1.2f && k->stroke) {
      if (*k->stroke == p.mars) discs["mars"] = {k->cx, k->cy};
      if (*k->stroke == p.saturn) discs["saturn"] = {k->cx, k->cy};
    }
  ASSERT_EQ(discs.size(), 2u);
  EXPECT_NEAR(radius_of(discs["mars"].first, discs["mars"].second), 0.82f * R, 1e-3);
  EXPECT_NEAR(lon_at(discs["saturn"].first, discs["saturn"].second, 0), 190.0f, 1e-2);
  std::map<std::string, Cmd::Text> degrees;
  for (const Cmd::Text& t : texts(cmds))
    if (t.size == 0.016f * S) degrees[t.text] = t;
  ASSERT_EQ(degrees.size(), 3u);
  EXPECT_EQ(degrees.at("10°00'Ar").color, p.foreground);
  EXPECT_EQ(degrees.at("10°00'Li").color, p.foreground);
  EXPECT_EQ(degrees.at("10°00'Le").color, p.foreground);  // the progressed Venus too
  EXPECT_LT(radius_of(degrees.at("10°00'Ar").x, degrees.at("10°00'Ar").y), 0.82f * R);

  // The transit lines run from the natal Sun to the transiting symbols.
  int ends = 0;
  for (const Cmd& c : cmds)
    if (const auto* l = c.get_if<Cmd::Line>();
        l && (l->color.r == p.square.r || l->color.r == p.opposition.r) && l->width == 3.0f) {
      const bool to_mars = std::hypot(l->x2 - discs["mars"].first, l->y2 - discs["mars"].second) < 1e-3f;
      const bool to_saturn = std::hypot(l->x2 - discs["saturn"].first, l->y2 - discs["saturn"].second) < 1e-3f;
      EXPECT_TRUE(to_mars || to_saturn);
      ++ends;
    }
  EXPECT_EQ(ends, 2);

  // Without coordinates no degree is written; no outer body is clickable.
  CompositionOpts off;
  off.show_coords = false;
  for (const Cmd::Text& t : texts(compose_wheel(m, off))) EXPECT_NE(t.size, 0.016f * S) << t.text;
  EXPECT_EQ(compose_wheel_with_hits(m, {}).second.hits.size(), 2u);
}

namespace wheel_test {

// A fixed xorshift sequence in [0, 1).
struct Random {
  std::uint64_t seed;
  float next() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<float>(seed >> 40) / static_cast<float>(1 << 24);
  }
};

constexpr std::array<const char*, 13> kKeys{"sun",    "moon",    "mercury", "venus",      "mars",   "jupiter", "saturn",
                                            "uranus", "neptune", "pluto",   "north_node", "lilith", "chiron"};

// The overlays the random charts are drawn with, as the layer menu combines them.
enum class Overlays : std::uint8_t { None, Transit, ProgressionSolarArc, TransitProgressionTopocentric };
constexpr std::array<Overlays, 4> kOverlays{Overlays::None, Overlays::Transit, Overlays::ProgressionSolarArc,
                                            Overlays::TransitProgressionTopocentric};

// A random natal chart: thirteen bodies anywhere, twelve cusps of uneven width.
RenderModel random_natal(Random& r) {
  std::vector<Body> bodies;
  for (const char* k : kKeys) bodies.push_back({k, 360.0f * r.next(), r.next() < 0.2f});
  std::vector<float> widths(12);
  float total = 0;
  for (float& w : widths) total += (w = 12.0f + 36.0f * r.next());
  std::vector<float> cusps;
  float at = 360.0f * r.next();
  for (float w : widths) {
    cusps.push_back(std::fmod(at, 360.0f));
    at += w * 360.0f / total;
  }
  RenderModel m = with_layers(
      {fixture::signs_layer(), fixture::cusps_layer("natal", cusps), fixture::bodies_layer("natal", bodies)}, cusps[0]);
  m.mc = cusps[9];
  m.ic = cusps[3];
  return m;
}

// The natal chart with the overlays' layers as the engine gives them: transits outside the
// natal ring, progressions and solar arcs inside, the topocentric bodies and cusps a little off
// the natal ones. No two overlay bodies have the same degree to the minute, so that each degree
// label names one symbol.
RenderModel with_overlays(RenderModel m, Overlays overlays, Random& r) {
  std::set<std::string> taken;
  const auto place = [&](float lon) {
    while (!taken.insert(quorin_render::math::format_coord_compact(lon)).second) lon += 1.0f / 60.0f;
    return lon;
  };
  const auto bodies = [&] {
    std::vector<Body> out;
    for (const char* k : kKeys) {
      const float lon = place(360.0f * r.next());
      out.push_back({k, lon, r.next() < 0.2f});
    }
    return out;
  };
  const auto add = [&](std::string name, LayerKind kind = LayerKind::Bodies) {
    m.layers.push_back(fixture::bodies_layer(std::move(name), bodies(), kind));
  };
  if (overlays == Overlays::Transit || overlays == Overlays::TransitProgressionTopocentric) {
    add("transit", LayerKind::OuterBodies);
    m.layers.back().radius = 0.82f;
  }
  if (overlays != Overlays::None && overlays != Overlays::Transit) add("progression");
  if (overlays == Overlays::ProgressionSolarArc) add("solar_arc");
  if (overlays == Overlays::TransitProgressionTopocentric) {
    std::vector<Body> topo;
    for (const Glyph& g : m.layers[2].glyphs) topo.push_back({g.key, place(g.lon + 2.0f * r.next() - 1.0f)});
    m.layers.push_back(fixture::bodies_layer("topocentric", topo));
    std::vector<float> cusps = m.layers[1].geometry.get_if<Geometry::Angles>()->values;
    for (float& c : cusps) c += 3.0f * r.next();
    m.layers.push_back(fixture::cusps_layer("topocentric", cusps));
  }
  return m;
}

float overlap(const WheelBox& a, const WheelBox& b) {
  return std::fmin(std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0), std::fmin(a.y1, b.y1) - std::fmax(a.y0, b.y0));
}

// Calls `check` with each of a thousand random charts (the same every run) drawn with each set of
// overlays, its options (several canvas sizes and rotations) and a text that names it.
template <class Check>
void for_random_charts(Check&& check) {
  Random r{0x9E3779B97F4A7C15ull}, overlay_random{0xD1B54A32D192ED03ull};
  for (int n = 0; n < 1000 && !::testing::Test::HasFatalFailure(); ++n) {
    const RenderModel natal = random_natal(r);
    CompositionOpts o;
    o.size = std::array{430.0f, 528.0f, 600.0f, 760.0f}[n % 4];
    o.rotation = n % 3 == 0 ? 0.0f : 360.0f * r.next();
    for (const Overlays overlays : kOverlays) {
      const RenderModel m = with_overlays(natal, overlays, overlay_random);
      check(m, o, overlays, "chart " + std::to_string(n) + ", overlays " + std::to_string(static_cast<int>(overlays)));
    }
  }
}

}  // namespace wheel_test

TEST(Wheel, LabelsKeepClearOfSymbolsAndOfOneAnother) {
  // Random natal charts, bare and with each set of overlays: every switch on, several canvas
  // sizes. No label overlaps a symbol or another label by more than a pixel, and a label that
  // collided with nothing stays where it was.
  using namespace wheel_test;
  int unplaced = 0;
  for_random_charts([&](const RenderModel& m, CompositionOpts o, Overlays, const std::string& where) {
    o.spread_labels = true;
    const auto [cmds, layout] = compose_wheel_layout(m, o);
    unplaced += static_cast<int>(layout.unplaced);
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
      for (std::size_t j = i + 1; j < layout.labels.size(); ++j)
        ASSERT_LE(overlap(layout.labels[i], layout.labels[j]), 1.0f) << where << ": labels " << i << ", " << j;
      for (std::size_t j = 0; j < layout.symbols.size(); ++j)
        ASSERT_LE(overlap(layout.labels[i], layout.symbols[j]), 1.0f) << where << ": label " << i << ", symbol " << j;
    }
    o.spread_labels = false;
    const auto [first_cmds, first] = compose_wheel_layout(m, o);
    ASSERT_EQ(first.labels.size(), layout.labels.size());
    for (std::size_t i = 0; i < first.labels.size(); ++i) {
      bool clear = true;
      for (std::size_t j = 0; j < first.labels.size(); ++j)
        if (j != i && overlap(first.labels[i], first.labels[j]) > 0.5f) clear = false;
      for (const WheelBox& s : first.symbols)
        if (overlap(first.labels[i], s) > 0.5f) clear = false;
      if (clear) {
        EXPECT_EQ(first.labels[i], layout.labels[i]) << where << ": label " << i;
      }
    }
  });
  EXPECT_EQ(unplaced, 0);
}

TEST(Wheel, OverlayDegreesStayBesideTheirSymbolsWithALeaderWhereMoved) {
  // The same random charts with overlays. Each overlay body's degree is written in the
  // foreground colour beside its own symbol: at most the first gap and a symbol's size away.
  // Where every such place is taken (crowded overlays), it goes to the free place nearest its
  // symbol, which is never farther than the search reaches (0.3 of the canvas) and happens to
  // few labels. One that left its first place has a thin line in the body's colour from the
  // symbol's disc to the label's edge; one that stayed has none.
  using namespace wheel_test;
  std::map<Overlays, std::pair<int, int>> farther;  // labels farther than beside, all labels
  for_random_charts([&](const RenderModel& m, CompositionOpts o, Overlays overlays, const std::string& where) {
    if (overlays == Overlays::None) return;
    o.spread_labels = true;
    const auto [cmds, layout] = compose_wheel_layout(m, o);
    o.spread_labels = false;
    const auto first = compose_wheel_layout(m, o).second;
    // Each label by its text; each overlay symbol by its disc, the first of its commands.
    std::map<std::string, std::size_t> label_of;
    for (std::size_t i = 0; i < layout.labels.size(); ++i)
      for (std::size_t c = layout.labels[i].first; c < layout.labels[i].first + layout.labels[i].count; ++c)
        if (const auto* t = cmds[c].get_if<Cmd::Text>(); t && t->size == 0.016f * o.size) label_of[t->text] = i;
    std::map<std::size_t, const WheelBox*> symbol_at;
    for (const WheelBox& s : layout.symbols) symbol_at[s.first] = &s;
    std::vector<const Cmd::Line*> lines;
    for (const Cmd& c : cmds)
      if (const auto* l = c.get_if<Cmd::Line>()) lines.push_back(l);
    std::size_t disc_at = 0;
    for (const Layer& layer : m.layers) {
      if (layer.kind == LayerKind::Signs || layer.kind == LayerKind::Cusps || layer.name == "natal" ||
          layer.name == "topocentric")
        continue;
      for (const Glyph& g : layer.glyphs) {
        while (!(cmds[disc_at].get_if<Cmd::Circle>() && cmds[disc_at].get_if<Cmd::Circle>()->stroke_width == 1.2f))
          ++disc_at;
        const auto& disc = *cmds[disc_at].get_if<Cmd::Circle>();
        const WheelBox& symbol = *symbol_at.at(disc_at++);
        const std::string text = quorin_render::math::format_coord_compact(g.lon);
        ASSERT_TRUE(label_of.contains(text)) << where << ": " << text;
        const std::size_t i = label_of[text];
        const WheelBox& label = layout.labels[i];
        EXPECT_EQ(cmds[label.first + 1].get_if<Cmd::Text>()->color, Palette::dark().foreground) << where;
        const float side = std::fmax(symbol.x1 - symbol.x0, symbol.y1 - symbol.y0);
        const float gap = -overlap(label, symbol);  // between the boxes, along the axis they are apart
        EXPECT_LE(gap, 0.3f * o.size) << where << ": " << text;
        auto& [far, all] = farther[overlays];
        far += gap > 0.004f * o.size + side + 1e-3f;
        ++all;
        const bool moved = !(label == first.labels[i]);
        int leaders = 0;
        for (const Cmd::Line* l : lines) {
          if (l->width != 0.9f || l->color != *disc.stroke) continue;
          const bool from_disc = std::fabs(std::hypot(l->x1 - disc.cx, l->y1 - disc.cy) - (disc.r + 0.6f)) < 0.01f;
          const auto on = [](float v, float a, float b) { return v > a - 0.01f && v < b + 0.01f; };
          const bool to_edge = on(l->x2, label.x0, label.x1) && on(l->y2, label.y0, label.y1) &&
                               (std::fabs(l->x2 - label.x0) < 0.01f || std::fabs(l->x2 - label.x1) < 0.01f ||
                                std::fabs(l->y2 - label.y0) < 0.01f || std::fabs(l->y2 - label.y1) < 0.01f);
          leaders += from_disc && to_edge;
        }
        EXPECT_EQ(leaders, moved ? 1 : 0) << where << ": " << text;
      }
    }
  });
  // Transits alone, or with progressions and the topocentric chart: about one label in a
  // hundred; progressions with solar arcs, whose rings lie a symbol apart: about one in thirty.
  for (const auto& [overlays, counts] : farther)
    EXPECT_LT(counts.first * (overlays == Overlays::ProgressionSolarArc ? 20 : 50), counts.second)
        << counts.first << " of " << counts.second << " with overlays " << static_cast<int>(overlays);
}

TEST(Wheel, CoordinateLabelsGroupAcrossZeroAndFollowCusps) {
  const Palette p = Palette::dark();
  // Two bodies 0.05° apart across 0°: one label, with the text of the one that sorts first.
  auto labels = coord_labels(
      compose_wheel(with_layers({fixture::bodies_layer("natal", {{"sun", 0.02f}, {"moon", 359.97f}})}), {}), p);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "29°58'Pi");

  // A body exactly on a cusp shares its label; the other cusps' labels sit at 0.83·R.
  const auto m =
      with_layers({fixture::cusps_layer("natal", {10, 40, 70}), fixture::bodies_layer("natal", {{"mars", 40}})});
  labels = coord_labels(compose_wheel(m, {}), p);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0].text, "10°00'Ar");
  EXPECT_NEAR(radius_of(labels[0].x, labels[0].y), 0.83f * R, 1e-3);
  EXPECT_EQ(labels[1].text, "10°00'Ta");
  EXPECT_LT(radius_of(labels[1].x, labels[1].y), 0.7f * R);
  EXPECT_EQ(labels[1].size, 0.018f * S);

  CompositionOpts off;
  off.show_coords = false;
  EXPECT_TRUE(coord_labels(compose_wheel(m, off), p).empty());
}

TEST(Wheel, CoordinateLabelLanes) {
  // 36 glyphs are drawn where they stand; six of them within half a degree form six groups
  // within 15° of one another: lanes 0 to 4, the sixth in lane 4 again. Zoom 2 keeps every lane
  // above the inner limit.
  std::vector<Body> bodies;
  for (int i = 0; i < 6; ++i) bodies.push_back({"moon", 0.1f * static_cast<float>(i)});
  for (int i = 0; i < 30; ++i) bodies.push_back({"mars", 40.0f + 10.0f * static_cast<float>(i)});
  CompositionOpts o;
  o.zoom = 2.0f;
  o.spread_labels = false;  // the lanes as first placed: here they overlap and would be moved
  const auto labels = coord_labels(compose_wheel(with_layers({fixture::bodies_layer("natal", bodies)}), o),
                                   Palette::dark(), std::pow(2.0f, 0.35f));
  const char* texts6[] = {"0°00'Ar", "0°06'Ar", "0°12'Ar", "0°18'Ar", "0°24'Ar", "0°30'Ar"};
  std::vector<float> radii;
  for (const char* t : texts6)
    for (const auto& l : labels)
      if (l.text == t) radii.push_back(radius_of(l.x, l.y));
  ASSERT_EQ(radii.size(), 6u);
  for (int lane = 1; lane < 5; ++lane) EXPECT_NEAR(radii[lane - 1] - radii[lane], 0.034f * S, 1e-2) << lane;
  EXPECT_NEAR(radii[5], radii[4], 1e-2);
  EXPECT_GT(radii[4], 0.49f * 2 * R - 0.005f * S);
}

TEST(Wheel, TopocentricLabelsDotsAndLinks) {
  const auto natal = fixture::bodies_layer("natal", {{"sun", 100}, {"moon", 200}});
  const auto topo = fixture::bodies_layer("topocentric", {{"sun", 100.1f}, {"moon", 201}, {"mars", 300}});
  const auto topo_cusps = fixture::cusps_layer("topocentric", {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330});
  CompositionOpts o;
  o.show_coords = false;
  o.spread_labels = false;  // the labels as first placed: the Moon's overlaps its natal symbol
  const auto cmds = compose_wheel(with_layers({natal, topo, topo_cusps}), o);
  const Palette p = Palette::dark();
  int dashed = 0, dots = 0, labels = 0;
  for (const Cmd& c : cmds) {
    if (const auto* l = c.get_if<Cmd::Line>(); l && l->dash == std::pair{3.0f, 3.0f}) {
      ++dashed;
      EXPECT_EQ(l->color, p.moon.with_alpha(0.65f));
      EXPECT_NEAR(radius_of(l->x2, l->y2), 0.76f * R, 1e-3);
    }
    if (const auto* k = c.get_if<Cmd::Circle>(); k && k->r == 0.008f * S) {
      ++dots;
      EXPECT_EQ(k->fill, p.moon);
    }
    if (const auto* t = c.get_if<Cmd::Text>(); t && t->size == 0.016f * S) {
      ++labels;
      EXPECT_NEAR(radius_of(t->x, t->y), 0.82f * R, 1e-3);
      EXPECT_TRUE(t->color == p.sun || t->color == p.moon || t->color == p.mars) << t->text;  // the body's
    }
  }
  EXPECT_EQ(dashed, 1);  // only the Moon moved by more than 0.25°; Mars has no natal body
  EXPECT_EQ(dots, 1);
  EXPECT_EQ(labels, 3);
  // The band circles and the cusp lines use the house-ring colour.
  int band = 0;
  for (const Cmd& c : cmds)
    if (const auto* k = c.get_if<Cmd::Circle>(); k && k->stroke == p.house_ring().with_alpha(0.6f)) ++band;
  EXPECT_EQ(band, 2);
}

TEST(Wheel, TextSymbols) {
  EXPECT_EQ(sign_unicode("aries"), "ARI");
  EXPECT_EQ(sign_unicode("pisces"), "PIS");
  EXPECT_EQ(sign_unicode("Aries"), "?");
  EXPECT_EQ(planet_unicode("north_node"), "NN");
  EXPECT_EQ(planet_unicode(""), "\u00B7");
  EXPECT_EQ(planet_unicode("ceres"), "\u00B7");
  EXPECT_EQ(planet_unicode_with_retro("mars", true), "MaR");
  EXPECT_EQ(planet_unicode_with_retro("saturn", false), "Sa");
}

// A viewing aid, not a check of the look: it writes the full chart in the three palettes for a
// person to open. What it asserts is only that every body gets a hit region and that the SVG is
// well-formed; the geometry itself is checked by the tests above.
TEST(Wheel, ViewingAidFullChartWritesWellFormedSvg) {
  const RenderModel m = fixture::full_chart();
  for (const Palette& p : {Palette::dark(), Palette::light(), Palette::print()}) {
    CompositionOpts o;
    o.palette = p;
    o.show_minor_aspects = true;
    o.size = 900;
    const auto [cmds, hits] = compose_wheel_with_hits(m, o);
    EXPECT_EQ(hits.hits.size(), fixture::natal_bodies().size());
    const std::string svg = draw_commands_to_svg(cmds, o.size);
    const std::string stem = std::string("wheel-") + (p.is_dark ? "dark" : p.is_print ? "print" : "light");
    const auto path = test_support::write_temp("quorin-render-" + stem + ".svg", svg);
    std::cout << "wrote " << path.string() << '\n';
    test_support::expect_well_formed_xml(svg, stem);
  }
}

TEST(Wheel, NanLongitudesPassThroughWithoutFailing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RenderModel m = fixture::full_chart();
  m.layers[2].glyphs[0].lon = nan;
  m.layers[2].glyphs[5].lon = nan;
  m.layers[1].geometry = Geometry::Angles{{nan, 10, nan}};
  m.layers[4].glyphs[1].lon = nan;  // a transit and a progressed body, whose degrees move
  m.layers[6].glyphs[0].lon = nan;
  const auto [cmds, hits] = compose_wheel_with_hits(m, {});
  ASSERT_EQ(hits.hits.size(), fixture::natal_bodies().size());
  EXPECT_TRUE(std::isnan(hits.hits[0].x));
  EXPECT_FALSE(std::isnan(hits.hits[1].x));
  m.asc = nan;
  EXPECT_FALSE(compose_wheel(m, {}).empty());
}

}  // namespace quorin_render::draw
