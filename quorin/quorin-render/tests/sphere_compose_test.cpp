#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>

#include "fixture.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_render/sphere.hpp"
#include "quorin_render/sphere_layers.hpp"
#include "quorin_render/wheel.hpp"
#include "xml_check.hpp"

namespace quorin_render::sphere3d {

using compose::compose_sphere;
using quorin_render::Glyph;
using quorin_render::Layer;
using quorin_render::LayerKind;
using quorin_render::RenderModel;
using quorin_render::draw::DrawCommand;
using quorin_render::draw::Rgba;
using quorin_render::palette::Palette;

namespace {

using quorin_core::DEG_TO_RAD;
constexpr float kObliquity = 23.4393f;

// A model whose angles agree with its latitude and the default obliquity, for a sidereal time.
RenderModel chart_at(double ramc_deg, double lat_deg) {
  const double e = kObliquity * DEG_TO_RAD, r = ramc_deg * DEG_TO_RAD, f = lat_deg * DEG_TO_RAD;
  double mc = std::atan2(std::sin(r), std::cos(r) * std::cos(e)) / DEG_TO_RAD;
  double asc = std::atan2(std::cos(r), -(std::sin(r) * std::cos(e) + std::tan(f) * std::sin(e))) / DEG_TO_RAD;
  auto wrap = [](double v) { return static_cast<float>(std::fmod(v + 720.0, 360.0)); };
  RenderModel m;
  m.label = "Sphere";
  m.mc = wrap(mc);
  m.asc = wrap(asc);
  m.ic = wrap(mc + 180);
  m.dsc = wrap(asc + 180);
  m.latitude = static_cast<float>(lat_deg);
  m.longitude = -77.04f;
  return m;
}

Layer bodies(std::string name, std::vector<std::pair<std::string, float>> list, LayerKind kind = LayerKind::Bodies) {
  Layer l;
  l.name = std::move(name);
  l.kind = kind;
  for (auto& [key, lon] : list) {
    Glyph g;
    g.key = key;
    g.lon = lon;
    l.glyphs.push_back(g);
  }
  return l;
}

Layer fixed_stars() {
  Layer l;
  l.name = "fixed_stars";
  l.kind = LayerKind::FixedStars;
  const std::pair<const char*, float> stars[] = {{"Aldebaran", 69.8f},  {"Regulus", 149.8f}, {"Antares", 249.8f},
                                                 {"Fomalhaut", 333.9f}, {"Spica", 203.8f},   {"Sirius", 104.1f},
                                                 {"Algol", 56.2f},      {"Vega", 285.3f},    {"Pollux", 113.2f}};
  for (auto [name, lon] : stars) {
    Glyph g;
    g.key = name;
    g.label = name;
    g.lon = lon;
    l.glyphs.push_back(g);
  }
  return l;
}

SphereOpts all_off() {
  SphereOpts o;
  o.show_grid = o.show_equator = o.show_bodies = o.show_zodiac = o.show_horizon = o.show_stars = o.show_earth =
      o.show_constellations = false;
  return o;
}

std::vector<std::size_t> find_circles(const std::vector<DrawCommand>& cmds, float r) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < cmds.size(); ++i)
    if (const auto* c = cmds[i].get_if<DrawCommand::Circle>(); c && std::fabs(c->r - r) < 1e-4f) out.push_back(i);
  return out;
}

std::size_t find_text(const std::vector<DrawCommand>& cmds, std::string_view text) {
  for (std::size_t i = 0; i < cmds.size(); ++i)
    if (const auto* t = cmds[i].get_if<DrawCommand::Text>(); t && t->text == text) return i;
  return cmds.size();
}

}  // namespace

TEST(SphereCompose, DefaultOptions) {
  const SphereOpts o = SphereOpts::defaults();
  EXPECT_EQ(o.size, 600.0f);
  EXPECT_EQ(o.obliquity_deg, 23.4393f);
  EXPECT_EQ(o.palette, Palette::dark());
  EXPECT_TRUE(o.show_grid && o.show_equator && o.show_bodies && o.show_zodiac && o.show_horizon && o.show_stars &&
              o.show_earth && o.show_constellations);
}

TEST(SphereCompose, EachSwitchAddsItsCommands) {
  const RenderModel empty;
  EXPECT_EQ(compose_sphere(empty, {}, all_off()).size(), 135u);
  struct Case {
    bool SphereOpts::* flag;
    std::size_t added;
  };
  const Case cases[] = {
      {&SphereOpts::show_grid, 10 * 64},
      {&SphereOpts::show_equator, 96 + 1},
      {&SphereOpts::show_zodiac, 24},
      {&SphereOpts::show_horizon, 96 + 96 + 3 + 2},  // horizon, meridian, zenith and nadir markers
      {&SphereOpts::show_stars, 54 + 450},
      {&SphereOpts::show_constellations, 1725},
      {&SphereOpts::show_earth, 80},  // no natal Sun: no glow, no terminator
      {&SphereOpts::show_bodies, 0},  // no layers
  };
  for (const Case& c : cases) {
    SphereOpts o = all_off();
    o.*c.flag = true;
    EXPECT_EQ(compose_sphere(empty, {}, o).size(), 135u + c.added);
  }
  EXPECT_EQ(compose_sphere(empty, {}, SphereOpts::defaults()).size(), 3402u);
}

TEST(SphereCompose, EclipticPolesFromAbove) {
  const std::vector<DrawCommand> cmds = compose_sphere(RenderModel{}, {0, 0}, all_off());
  const auto dots = find_circles(cmds, 0.009f * 600);
  ASSERT_EQ(dots.size(), 2u);
  for (std::size_t i : dots) {
    const auto* c = cmds[i].get_if<DrawCommand::Circle>();
    EXPECT_FLOAT_EQ(c->cx, 300);
    EXPECT_FLOAT_EQ(c->cy, 300);
    EXPECT_EQ(c->stroke_width, 0);
  }
  const Palette pal = Palette::dark();
  // The south dot (depth -1) comes first, dimmed, before every ecliptic segment (depth 0); the
  // north dot is last of all, on top.
  EXPECT_EQ(cmds[dots[0]].get_if<DrawCommand::Circle>()->fill, dim(pal.ornament, -1));
  EXPECT_EQ(cmds[dots[1]].get_if<DrawCommand::Circle>()->fill, dim(pal.ornament, 1));
  // Only labels standing off the sphere (depth above 1) come later.
  for (std::size_t i = dots[1] + 1; i < cmds.size(); ++i) EXPECT_TRUE(cmds[i].is<DrawCommand::Text>());
  std::size_t first_segment = cmds.size();
  for (std::size_t i = 0; i < cmds.size(); ++i)
    if (const auto* l = cmds[i].get_if<DrawCommand::Line>(); l && l->width == 2.0f)
      first_segment = std::min(first_segment, i);
  EXPECT_LT(dots[0], first_segment);
  // Shading first, back to front.
  EXPECT_FLOAT_EQ(cmds[0].get_if<DrawCommand::Circle>()->r, 0.36f * 600);
  // Longitude 0° right of the centre, 90° above: the Asc tick of a model with asc 0 and mc 90.
  RenderModel m;
  m.asc = 0;
  m.mc = 90;
  m.dsc = 180;
  m.ic = 270;
  const auto with_angles = compose_sphere(m, {}, all_off());
  const auto* asc = with_angles[find_text(with_angles, "Asc")].get_if<DrawCommand::Text>();
  EXPECT_FLOAT_EQ(asc->x, 300 + 1.3f * 216);
  const auto* mc = with_angles[find_text(with_angles, "MC")].get_if<DrawCommand::Text>();
  EXPECT_NEAR(mc->y, 300 - 1.3f * 216, 1e-3f);
}

TEST(SphereCompose, HorizonAndMeridianAgreeWithTheChartAngles) {
  const float eps = kObliquity * static_cast<float>(DEG_TO_RAD);
  for (double ramc : {15.0, 100.0, 200.0, 330.0}) {
    for (double lat : {-33.9, 0.0, 12.05, 51.5}) {
      const RenderModel m = chart_at(ramc, lat);
      const Vec3 z = layers::zenith_ecliptic(m.latitude, m.mc, eps);
      EXPECT_NEAR(z.length(), 1.0f, 1e-5f);
      // The horizon (perpendicular to the zenith) passes through the Asc and Dsc on the ecliptic.
      EXPECT_NEAR(z.dot(direction_deg(m.asc, 0)), 0.0f, 1e-5f) << ramc << " " << lat;
      EXPECT_NEAR(z.dot(direction_deg(m.dsc, 0)), 0.0f, 1e-5f);
      // The midheaven lies on the local meridian through the zenith and the celestial pole.
      const Vec3 pole{0, std::sin(eps), std::cos(eps)};
      EXPECT_NEAR(z.cross(pole).dot(direction_deg(m.mc, 0)), 0.0f, 1e-5f);
      // The midheaven is above the horizon.
      EXPECT_GT(z.dot(direction_deg(m.mc, 0)), 0.0f);
    }
  }
}

TEST(SphereCompose, NatalBodiesBelowTheHorizonAreDimmed) {
  RenderModel m = chart_at(100, 40);
  const float eps = kObliquity * static_cast<float>(DEG_TO_RAD);
  const Vec3 z = layers::zenith_ecliptic(m.latitude, m.mc, eps);
  const float above = m.mc, below = m.ic;
  ASSERT_GT(z.dot(direction_deg(above, 0)), 0.0f);
  ASSERT_LT(z.dot(direction_deg(below, 0)), 0.0f);
  m.layers.push_back(bodies("natal", {{"mars", above}, {"venus", below}}));
  const SphereView view{30, 50};
  const Camera cam = Camera::create(view.yaw, view.pitch, 600);
  const Palette pal = Palette::dark();
  for (bool horizon : {true, false}) {
    SphereOpts o = all_off();
    o.show_bodies = true;
    o.show_horizon = horizon;
    const auto cmds = compose_sphere(m, view, o);
    const auto discs = find_circles(cmds, 0.02f * 600);
    ASSERT_EQ(discs.size(), 2u);
    for (std::size_t i : discs) {
      const auto* c = cmds[i].get_if<DrawCommand::Circle>();
      EXPECT_FLOAT_EQ(c->fill->a, 0.92f);
      EXPECT_EQ(c->fill->with_alpha(1), pal.background.with_alpha(1));
      const bool is_mars = c->stroke->with_alpha(1) == pal.mars.with_alpha(1);
      const Rgba base = is_mars ? pal.mars : pal.venus;
      const Projected p = cam.project(direction_deg(is_mars ? above : below, 0));
      const float factor = (!is_mars && horizon) ? 0.4f : 1.0f;
      EXPECT_FLOAT_EQ(c->stroke->a, base.a * factor * depth_alpha(p.depth));
      // The glyph is painted after its disc, at the same pixel and with the same colour.
      const DrawCommand::Text* t = nullptr;
      for (std::size_t k = i + 1; k < cmds.size() && !t; ++k)
        if (const auto* x = cmds[k].get_if<DrawCommand::Text>(); x && x->x == c->cx && x->y == c->cy) t = x;
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->color, *c->stroke);
      EXPECT_EQ(t->text, is_mars ? "Ma" : "Ve");
    }
  }
  // The light palette fills the discs white.
  SphereOpts o = all_off();
  o.show_bodies = true;
  o.palette = Palette::light();
  const auto cmds = compose_sphere(m, view, o);
  EXPECT_EQ(cmds[find_circles(cmds, 12)[0]].get_if<DrawCommand::Circle>()->fill, (Rgba{1, 1, 1, 0.92f}));
}

TEST(SphereCompose, TopocentricConnectors) {
  RenderModel m;
  m.layers.push_back(bodies("natal", {{"sun", 10}, {"moon", 200}, {"sun", 90}}));
  m.layers.push_back(bodies("topocentric", {{"sun", 10.5f}, {"mars", 300}}));
  m.layers.push_back(bodies("topocentric", {{"moon", 201}}, LayerKind::OuterBodies));  // wrong kind: skipped
  SphereOpts o = all_off();
  o.show_bodies = true;
  const Camera cam = Camera::create(0, 0, 600);
  const auto cmds = compose_sphere(m, {}, o);
  EXPECT_EQ(cmds.size(), 135u + 3 * 2 + 2 + 1);  // three natal discs and glyphs, sun connector and ring, mars ring
  EXPECT_EQ(find_circles(cmds, 0.014f * 600).size(), 2u);
  std::vector<const DrawCommand::Line*> connectors;
  for (const auto& c : cmds)
    if (const auto* l = c.get_if<DrawCommand::Line>();
        l && l->width == 1.0f && l->color.with_alpha(1) == Palette::dark().sun.with_alpha(1))
      connectors.push_back(l);
  ASSERT_EQ(connectors.size(), 1u);
  // It starts at the first natal Sun.
  const Projected from = cam.project(direction_deg(10, 0)), to = cam.project(direction_deg(10.5f, 0));
  EXPECT_FLOAT_EQ(connectors[0]->x1, from.x);
  EXPECT_FLOAT_EQ(connectors[0]->y1, from.y);
  EXPECT_FLOAT_EQ(connectors[0]->x2, to.x);
  EXPECT_FLOAT_EQ(connectors[0]->color.a, 0.7f * Palette::dark().sun.a * depth_alpha(0));
}

TEST(SphereCompose, MarkerPartsStayTogetherInEmissionOrder) {
  const auto cmds = compose_sphere(RenderModel{}, {40, 70}, all_off());
  const std::size_t pn = find_text(cmds, "PN");
  ASSERT_LT(pn, cmds.size());
  // Ring, horizontal arm, vertical arm share one key and keep their order.
  const auto rings = find_circles(cmds, 0.012f * 600);
  ASSERT_EQ(rings.size(), 2u);
  for (std::size_t r : rings) {
    const auto* h = cmds[r + 1].get_if<DrawCommand::Line>();
    const auto* v = cmds[r + 2].get_if<DrawCommand::Line>();
    ASSERT_TRUE(h && v);
    EXPECT_EQ(h->y1, h->y2);
    EXPECT_EQ(v->x1, v->x2);
    EXPECT_NEAR(h->x2 - h->x1, 2 * 0.013f * 600, 1e-3f);
  }
}

TEST(SphereCompose, FixedStarsOffTheEcliptic) {
  RenderModel m;
  m.layers.push_back(fixed_stars());
  const auto cmds = compose_sphere(m, {}, all_off());
  EXPECT_EQ(cmds.size(), 135u + 9 * 6);
  // From above, a star at latitude β is cos β·R from the centre: none of the nine lies on the ecliptic.
  for (std::size_t i : find_circles(cmds, 0.006f * 600)) {
    const auto* c = cmds[i].get_if<DrawCommand::Circle>();
    EXPECT_LT(std::hypot(c->cx - 300, c->cy - 300), 215.999f);
  }
  for (const auto& g : m.layers[0].glyphs) EXPECT_LT(find_text(cmds, *g.label), cmds.size());
}

TEST(SphereCompose, NotANumberPassesThrough) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RenderModel m = fixture::full_chart();
  m.asc = nan;
  m.mc = nan;
  m.layers[2].glyphs[0].lon = nan;
  const auto a = compose_sphere(m, {nan, 10}, SphereOpts::defaults());
  const auto b = compose_sphere(fixture::full_chart(), {0, 10}, SphereOpts::defaults());
  EXPECT_EQ(a.size(), b.size());
}

// A viewing aid, not a check of the look: it writes the whole sphere as SVG and PNG for a person
// to open. What it asserts is only that every layer is there (the command count), that the SVG
// is well-formed and that the PNG rasterises to a file that is not empty.
TEST(SphereCompose, ViewingAidFullSphereAsSvgAndPng) {
  RenderModel m = chart_at(212.0, -12.05);
  const auto& natal = fixture::natal_bodies();
  std::vector<std::pair<std::string, float>> list;
  for (const auto& b : natal) list.emplace_back(b.key, b.lon);
  m.layers.push_back(bodies("natal", list));
  m.layers.back().glyphs[6].retrograde = true;
  m.layers.push_back(bodies("topocentric", {{"moon", 313.6f}, {"sun", 135.21f}, {"mars", 201.42f}}));
  m.layers.push_back(fixed_stars());

  for (const Palette& p : {Palette::dark(), Palette::light()}) {
    SphereOpts o;
    o.size = 1000;
    o.palette = p;
    const auto cmds = compose_sphere(m, {200, -115}, o);  // north up, facing Orion
    // Every layer, every star, every figure, the globe with its day side.
    EXPECT_EQ(cmds.size(), 3402u - 80 + 162 + natal.size() * 2 + 3 * 2 + 9 * 6);
    const std::string svg = quorin_render::draw::draw_commands_to_svg(cmds, o.size);
    const std::string stem = std::string("sphere-") + (p.is_dark ? "dark" : "light");
    const auto path = test_support::write_temp("quorin-render-" + stem + ".svg", svg);
    std::cout << "wrote " << path.string() << '\n';
    test_support::expect_well_formed_xml(svg, stem);
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) continue;
    const auto png = path.parent_path() / ("quorin-render-" + stem + ".png");
    const std::string cmd = "rsvg-convert -b '" + std::string(p.is_dark ? "#0b0e18" : "#ffffff") + "' -o '" +
                            png.string() + "' '" + path.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_GT(std::filesystem::file_size(png), 10000u);
    std::cout << "wrote " << png.string() << '\n';
  }
}

}  // namespace quorin_render::sphere3d
