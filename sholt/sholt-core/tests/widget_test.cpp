/*
 * Checks that each widget kind, built from a spec, shows the expected view after one tick with a
 * hand-made snapshot. `ticked` builds a fresh widget, ticks it once and returns its view. `plain`
 * pulls the text out of a Plain view. The tests cover clock formats, views before any tick,
 * clamping and fallback of props, cutting titles, meters, per-core loads, the moon and Sun sign,
 * the heart badge, slug parsing and the astronomy helper.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "builders.hpp"
#include "sholt_core/astro.hpp"
#include "sholt_core/widget.hpp"

namespace sholt_core::widget {
namespace {

using sholt_test::spec;

// Builds a new widget on every call, so no state from one case carries into the next; the view is
// read after exactly one tick.
WidgetView ticked(const WidgetSpec& s, const Snapshot& snap) {
  auto w = build(s);
  w->tick(snap);
  return w->view();
}

// On a non-Plain view this records a failure but still returns a marker string, so the caller's
// comparison fails with readable output instead of dereferencing null.
std::string plain(const WidgetView& v) {
  const auto* p = v.get_if<WidgetView::Plain>();
  EXPECT_NE(p, nullptr);
  return p ? p->text : std::string("<not plain>");
}

TEST(Clock, FormatCodes) {
  Snapshot s{.year = 2026, .month = 3, .day = 5, .hour = 9, .minute = 7, .second = 0};
  struct Case {
    std::string_view format;
    std::string_view text;
  };
  // Codes the widget does not expand are copied through unchanged: %a, a % followed by a multibyte
  // character, and a lone trailing %. Only %% collapses to one %.
  for (const Case& c : {Case{"%a %d %H:%M", "%a 05 09:07"}, Case{"%Y-%m-%d %S", "2026-03-05 00"}, Case{"%y%%", "26%"},
                        Case{"50%", "50%"}, Case{"%é", "%é"}, Case{"%", "%"}})
    EXPECT_EQ(plain(ticked(spec("clock").with("format", Prop::Text{std::string(c.format)}), s)), c.text) << c.format;
  EXPECT_EQ(plain(ticked(spec("clock"), s)), "09:07");  // default "%H:%M"
  // An empty format gives Empty, not a Plain view with empty text.
  EXPECT_EQ(ticked(spec("clock").with("format", Prop::Text{""}), s), WidgetView(WidgetView::Empty{}));

  WidgetSpec twelve = spec("clock").with("format", Prop::Text{"%I %p"});
  // Twelve-hour mapping: hour 0 shows as 12 AM, 12 as 12 PM, and 13 as 01 PM, zero-padded.
  for (auto [hour, text] : {std::pair{0, "12 AM"}, {12, "12 PM"}, {13, "01 PM"}, {11, "11 AM"}}) {
    s.hour = static_cast<std::uint8_t>(hour);
    EXPECT_EQ(plain(ticked(twelve, s)), text);
  }
}

// Most kinds show Empty until the first tick; volume, workspaces, start_button and runner start
// with fixed views.
TEST(Widgets, ViewsBeforeTheFirstTick) {
  for (std::string_view k : {"clock", "keyboard_layout", "moon", "astro", "movrek", "cpu_cores", "layout", "title"})
    EXPECT_EQ(build(spec(std::string(k)))->view(), WidgetView(WidgetView::Empty{})) << k;
  EXPECT_EQ(build(spec("volume"))->view(), WidgetView(WidgetView::Meter{"", "VOL", 0.0f}));
  EXPECT_EQ(build(spec("workspaces"))->view(), WidgetView(WidgetView::Workspaces{0, 1, 9}));
  EXPECT_EQ(build(spec("start_button"))->view(), WidgetView(WidgetView::Plain{"⊞"}));
  EXPECT_EQ(build(spec("runner"))->view(),
            WidgetView(WidgetView::Badge{"🔍 Buscar", "Buscar apps, archivos, cuentas y unidades", 0.0f}));
  // Kind lookup is case-sensitive: "Clock" is unknown and becomes a Placeholder carrying the kind
  // as written.
  EXPECT_EQ(build(spec("Clock"))->view(), WidgetView(WidgetView::Placeholder{"Clock"}));
  // build_all yields one widget per spec, the unknown kind "x" included.
  EXPECT_EQ(build_all({spec("moon"), spec("x")}).size(), 2u);
  EXPECT_EQ(nombre_de_kind("cpu_cores_meter"), "CPU por núcleo");
  // An unknown kind's display name falls back to the kind string itself.
  EXPECT_EQ(nombre_de_kind("zzz"), "zzz");
}

TEST(Workspaces, CountIsClamped) {
  Snapshot s{.workspace_word = 0b101, .active_workspace = 0};
  // A count of 40 is clamped to 16. The word 0b101 shows as 5, and an active workspace of 0 shows
  // as 1.
  EXPECT_EQ(ticked(spec("workspaces").with("count", Prop::Int{40}), s), WidgetView(WidgetView::Workspaces{5, 1, 16}));
  // A count of zero or NaN, with no workspace count in the snapshot, gives Empty.
  EXPECT_EQ(ticked(spec("workspaces").with("count", Prop::Int{0}), s), WidgetView(WidgetView::Empty{}));
  EXPECT_EQ(ticked(spec("workspaces").with("count", Prop::Float{NAN}), s), WidgetView(WidgetView::Empty{}));
  s.workspace_count = 4;
  s.active_workspace = 3;
  // With a count of 0, the snapshot's workspace_count of 4 is used instead.
  EXPECT_EQ(ticked(spec("workspaces").with("count", Prop::Int{0}), s), WidgetView(WidgetView::Workspaces{5, 3, 4}));
}

TEST(WindowTitle, CutsBetweenCharacters) {
  struct Case {
    Prop max;
    std::string title;
    std::string shown;
  };
  // Length counts characters, not bytes: "ñandúes" is 7 characters in 9 bytes and fits a max of 7.
  // A max of 0 or NaN still keeps one character before the ellipsis. Float 3.9 truncates to 3, and
  // 1e300 never cuts.
  const Case cases[] = {
      {Prop::Int{0}, "abcdef", "a…"},
      {Prop::Float{3.9}, "ñandúes", "ñan…"},
      {Prop::Int{7}, "ñandúes", "ñandúes"},
      {Prop::Int{2}, "\xff\xfe\xfd", "\xff\xfe…"},  // a stray byte counts as one character
      {Prop::Float{NAN}, "ab", "a…"},
      {Prop::Float{1e300}, "ab", "ab"},
      {Prop::Text{"2"}, std::string(81, 'x'), std::string(80, 'x') + "…"},  // not a number: 80
  };
  for (const Case& c : cases)
    EXPECT_EQ(plain(ticked(spec("window_title").with("max", c.max), Snapshot{.window_title = c.title})), c.shown);
}

TEST(Meters, TextsAndLabels) {
  Snapshot s{
      .cpu = 0.375f, .ram = 0.2f, .ram_used_mib = 3276, .ram_total_mib = 16384, .volume = 0.5f, .brightness = NAN};
  // 3276/1024 ≈ 3.2 and 16384/1024 = 16.0 give "3.2/16.0G".
  EXPECT_EQ(ticked(spec("ram_meter"), s), WidgetView(WidgetView::Meter{"3.2/16.0G", "RAM", 0.2f}));
  // 0.375 is 37.5%, which rounds to "38%".
  EXPECT_EQ(ticked(spec("cpu_meter"), s), WidgetView(WidgetView::Meter{"38%", "CPU", 0.375f}));
  // A NaN brightness shows as 0% with an empty bar.
  EXPECT_EQ(ticked(spec("brightness"), s), WidgetView(WidgetView::Meter{"0%", "BRI", 0.0f}));
  s.muted = true;
  // Muting replaces the text with "muted" but keeps the 0.5 fill; the label prop replaces the
  // default "VOL".
  EXPECT_EQ(ticked(spec("volume").with("label", Prop::Text{"Vol"}), s),
            WidgetView(WidgetView::Meter{"muted", "Vol", 0.5f}));
  s.cpu = 7.0f;
  // A load of 7.0 clamps to full. Bool false drops the label. " LARGE " is accepted despite spaces
  // and case, and "Row" maps to Horizontal.
  EXPECT_EQ(ticked(spec("cpu_meter")
                       .with("show_label", Prop::Bool{false})
                       .with("size", Prop::Text{" LARGE "})
                       .with("orientation", Prop::Text{"Row"}),
                   s),
            WidgetView(WidgetView::Meter{"100%", std::nullopt, 1.0f, MeterOrient::Horizontal, MeterSize::Large}));
  // show_label given as text is ignored, so the label stays. The unknown orientation "diag" falls
  // back to Vertical, and size defaults to Medium.
  EXPECT_EQ(
      ticked(spec("cpu_meter").with("show_label", Prop::Text{"false"}).with("orientation", Prop::Text{"diag"}), s),
      WidgetView(WidgetView::Meter{"100%", "CPU", 1.0f, MeterOrient::Vertical, MeterSize::Medium}));
}

TEST(Meters, CpuCores) {
  Snapshot s;
  s.core_count = 100;
  for (auto& l : s.core_loads) l = 0.5f;
  auto cores = [](const WidgetView& v) { return v.get_if<WidgetView::Cores>(); };
  WidgetView all = ticked(spec("cpu_cores"), s);
  ASSERT_NE(cores(all), nullptr);
  // 100 reported cores are capped at 64 loads, and the text shows the average and the shown count.
  EXPECT_EQ(cores(all)->loads.size(), 64u);
  EXPECT_EQ(cores(all)->text, "50% (64)");

  s.core_count = 8;
  s.core_loads[0] = 2.0f;  // clamped
  // NaN becomes 0. With max 4 the first four loads are 1, 0, 0.5 and 0.5, whose mean 2/4 = 0.5
  // gives "50% (4)".
  s.core_loads[1] = NAN;
  WidgetView four = ticked(spec("cpu_cores_meter").with("max", Prop::Int{4}), s);
  ASSERT_NE(cores(four), nullptr);
  EXPECT_EQ(cores(four)->loads, (std::vector<float>{1.0f, 0.0f, 0.5f, 0.5f}));
  EXPECT_EQ(cores(four)->text, "50% (4)");
  s.core_count = 0;
  // Zero cores gives Empty.
  EXPECT_EQ(ticked(spec("cpu_cores"), s), WidgetView(WidgetView::Empty{}));
}

TEST(Sky, MoonAndSign) {
  struct MoonCase {
    float phase;
    std::string_view name;
  };
  // The boundary 0.9375 already reads as Nueva, as do phases near 1. NaN and negative phases also
  // give Nueva.
  for (const MoonCase& c : {MoonCase{0.5f, "Llena"}, MoonCase{0.97f, "Nueva"}, MoonCase{0.9375f, "Nueva"},
                            MoonCase{0.25f, "Cuarto creciente"}, MoonCase{NAN, "Nueva"}, MoonCase{-3.0f, "Nueva"}}) {
    WidgetView v = ticked(spec("moon"), Snapshot{.moon_phase = c.phase});
    ASSERT_NE(v.get_if<WidgetView::Moon>(), nullptr);
    EXPECT_EQ(v.get_if<WidgetView::Moon>()->name, c.name) << c.phase;
  }

  struct SignCase {
    float lon;
    bool degree, name;
    WidgetView::Badge badge;
  };
  // The longitude is truncated toward zero to whole degrees and then wrapped into 0..359. The sign
  // is degrees/30, the shown degree is degrees%30 and the fill is that degree over 30. For
  // example, 359.9 → 359 → Piscis 29°, -10.5 → -10 → 350 → Piscis 20°, and 2147483647 mod 360 =
  // 127 → Leo 7°.
  const SignCase signs[] = {
      {359.9f, true, true, {"♓", "Piscis 29°", 29.0f / 30.0f}},
      {-10.5f, true, true, {"♓", "Piscis 20°", 20.0f / 30.0f}},
      {15.0f, false, true, {"♈", "Aries", 0.5f}},
      {15.0f, true, false, {"♈", "15°", 0.5f}},
      {15.0f, false, false, {"♈", "♈", 0.5f}},
      {NAN, true, true, {"♈", "Aries 0°", 0.0f}},
      {1e30f, true, true, {"♌", "Leo 7°", 7.0f / 30.0f}},  // saturates at 2147483647
  };
  for (const SignCase& c : signs) {
    WidgetSpec a = spec("astro").with("degree", Prop::Bool{c.degree}).with("name", Prop::Bool{c.name});
    EXPECT_EQ(ticked(a, Snapshot{.sun_longitude = c.lon}), WidgetView(c.badge)) << c.lon;
  }
}

TEST(Movrek, HeartBadge) {
  Snapshot s{.heart_intensity = 0.65f, .heart_bpm = 72, .no_skin_contact = true};
  // Intensity 0.65 is labelled zona 2, and lost skin contact switches to the outline heart.
  EXPECT_EQ(ticked(spec("movrek"), s),
            WidgetView(WidgetView::Badge{"♡ 72", "72 lpm · zona 2 · sin contacto con la piel", 0.65f}));
  s.no_skin_contact = false;
  s.heart_intensity = 0.3f;
  s.watch_battery = 40;
  // At 0.3 the zone reads reposo, and a known watch battery adds the "reloj" part; "pulso" builds
  // the same badge.
  EXPECT_EQ(ticked(spec("pulso"), s), WidgetView(WidgetView::Badge{"♥ 72", "72 lpm · reposo · reloj 40%", 0.3f}));
  // zona false drops only the zone part of the tooltip.
  EXPECT_EQ(ticked(spec("pulso").with("zona", Prop::Bool{false}), s),
            WidgetView(WidgetView::Badge{"♥ 72", "72 lpm · reloj 40%", 0.3f}));
  s.heart_bpm = 0;
  // A bpm of 0 hides the badge.
  EXPECT_EQ(ticked(spec("movrek"), s), WidgetView(WidgetView::Empty{}));
}

TEST(Small, SlugsAndLayouts) {
  // Layout slugs are trimmed of whitespace but compared case-sensitively.
  EXPECT_EQ(layout_glyph_from_slug(" monocle\n"), LayoutGlyph::Monocle);
  EXPECT_EQ(layout_glyph_from_slug("Monocle"), std::nullopt);
  EXPECT_EQ(symbol(LayoutGlyph::CenteredMaster), "|M|");
  EXPECT_EQ(plain(ticked(spec("layout_indicator"), Snapshot{.layout = LayoutGlyph::Spiral})), "(@)");
  EXPECT_EQ(plain(ticked(spec("kbd_layout"), Snapshot{.kbd_layout = "es"})), "es");
  // Short forms are accepted ("MD", "col"); an empty string parses to nothing.
  EXPECT_EQ(meter_size_from_str("MD"), MeterSize::Medium);
  EXPECT_EQ(meter_orient_from_str("col"), MeterOrient::Vertical);
  EXPECT_EQ(meter_orient_from_str(""), std::nullopt);
}

TEST(Astro, FromJulianDate) {
  auto [lon, phase] = astro::astro_from_jd(2451550.1);
  // This date gives a phase of exactly 0, which the next check measures against.
  EXPECT_EQ(phase, 0.0f);
  EXPECT_NEAR(lon, 285.0, 1.0);  // early January: the Sun in Capricorn
  // Going back half of a 29.530588853-day synodic month lands on phase 0.5.
  auto [l2, p2] = astro::astro_from_jd(2451550.1 - 29.530588853 / 2);
  EXPECT_NEAR(p2, 0.5f, 1e-6);
  EXPECT_GE(l2, 0.0f);
  auto [l3, p3] = astro::astro_from_jd(NAN);
  // A NaN date propagates NaN into both results.
  EXPECT_TRUE(std::isnan(l3) && std::isnan(p3));
}

}  // namespace
}  // namespace sholt_core::widget
