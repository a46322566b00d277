// The astronomy state of a chart, its background task and the six panels that format it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "chrome_probe.hpp"
#include "quorin_app_glimra/chrome/graficas.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/panels/bodies.hpp"
#include "quorin_app_glimra/panels/config.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/services/engine.hpp"
#include "quorin_app_glimra/view/astro_panels.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_core/location.hpp"
#include "quorin_skywatch/skywatch.hpp"
#include "quorin_time/scales.hpp"

namespace astroview_test {

using namespace quorin_app_glimra;
using astroview::AstroState;
using chrome_probe::Laid;
using model::Msg;

// Built once on first call and then shared by every test in this file.
const glimra_theme::Theme& theme() {
  static const glimra_theme::Theme th = glimra_theme::Theme::default_theme();
  return th;
}

// Compares every channel exactly, which is enough because the panel colours are copied straight
// from theme slots.
bool same(glimra_compositor::Color a, glimra_compositor::Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// The text lines of a laid-out view in order, with their colour.
struct TextLine {
  std::string text;
  glimra_compositor::Color color;
};
// Lays the view out at 360 × 900 and keeps the text nodes in mounted-node order, which is the
// order the panel assertions index by.
std::vector<TextLine> lines_of(astroview::AppView v) {
  Laid l(std::move(v), 360, 900);
  std::vector<TextLine> out;
  for (const auto& n : l.mounted.nodes)
    if (n.text) out.push_back({n.text->text, n.text->color});
  return out;
}
std::vector<std::string> texts_of(astroview::AppView v) {
  std::vector<std::string> out;
  for (auto& t : lines_of(std::move(v))) out.push_back(std::move(t.text));
  return out;
}

// Copies the sample chart and changes only its place; a nullopt label makes compute_astro write
// the place from the coordinates instead.
quorin_model::Chart chart_at(double lat, double lon, std::optional<std::string> label) {
  auto c = engine::sample_chart();
  c.birth_data.latitude_deg = lat;
  c.birth_data.longitude_deg = lon;
  c.birth_data.birthplace_label = std::move(label);
  return c;
}

TEST(ComputeAstro, SampleChartIsComputedForItsUtcMomentAndPlace) {
  auto s = astroview::compute_astro(engine::sample_chart(), false);
  ASSERT_TRUE(s) << s.error();
  // 12:00 at UTC−5 is 17:00 UTC.
  EXPECT_EQ(s->instant_text, "1990-06-21T17:00:00.000");
  EXPECT_EQ(s->place, "Lima");
  EXPECT_EQ(s->lat_deg, -12.0464);
  // Slot i of both positions and rise_set holds body i, so the panels can index by body number.
  for (std::uint8_t i = 0; i < astroview::kBodies; ++i) {
    EXPECT_EQ(s->positions[i].first, i);
    EXPECT_EQ(s->rise_set[i].body, i);
  }
  // Midday in Lima near the June solstice: the Sun stands to the north, about 54° up.
  EXPECT_NEAR(s->positions[0].second.altitude_deg, 54.5, 1.0);
  EXPECT_TRUE(s->sundial.shadow_length.has_value());

  // The sidereal time agrees with the IAU 1982 one within a small fraction of a degree.
  const double jd = quorin_time::utc_from_calendar(1990, 6, 21, 17, 0, 0.0).jd.value();
  // The reference value uses the Julian date of 17:00 UTC and Lima's longitude.
  EXPECT_NEAR(s->lst_deg, quorin_skywatch::local_sidereal_deg(jd, -77.0428), 0.01);

  // Without a label the place is written from the coordinates.
  auto unnamed = astroview::compute_astro(chart_at(-12.04640, -77.04280, std::nullopt), false);
  ASSERT_TRUE(unnamed);
  // Each coordinate is written with three decimals: −77.0428 becomes −77.043.
  EXPECT_EQ(unnamed->place, "-12.046°, -77.043°");
}

// Latitude 95 is rejected: positions and sundial then equal those seen from 0°, 0°, yet lat_deg
// keeps 95 and lst_deg still uses the chart's own longitude, so it matches Lima's.
TEST(ComputeAstro, RejectedPlaceIsObservedFromZeroButKeepsTheChartsAngles) {
  auto bad = astroview::compute_astro(chart_at(95.0, -77.0428, "x"), false);
  auto zero = astroview::compute_astro(chart_at(0.0, 0.0, "x"), false);
  auto lima = astroview::compute_astro(chart_at(-12.0464, -77.0428, "x"), false);
  ASSERT_TRUE(bad && zero && lima);
  EXPECT_EQ(bad->positions, zero->positions);
  EXPECT_EQ(bad->sundial, zero->sundial);
  EXPECT_EQ(bad->lat_deg, 95.0);
  EXPECT_EQ(bad->lst_deg, lima->lst_deg);
}

// Months 0, 13 and 300 each fail with "Invalid month"; passing true for the second argument
// ignores the stored date and succeeds.
TEST(ComputeAstro, MonthOutsideTheCalendarIsAnErrorUnlessNowIsUsed) {
  auto c = engine::sample_chart();
  for (std::uint32_t month : {0u, 13u, 300u}) {
    c.birth_data.month = month;
    auto s = astroview::compute_astro(c, false);
    ASSERT_FALSE(s) << month;
    EXPECT_NE(s.error().find("Invalid month"), std::string::npos);
  }
  EXPECT_TRUE(astroview::compute_astro(c, true));
}

TEST(ComputeAstro, SiderealTimeAndClockTexts) {
  struct Case {
    double gmst, lon, lst;
  };
  // lst_from_gmst wraps gmst + lon into [0, 360): 30 − 75 = −45 → 315, 350 + 20 = 370 → 10, 720.5
  // → 0.5, 0 − 180 = −180 → 180.
  for (const Case& c :
       {Case{30, -75, 315}, Case{-30, 0, 330}, Case{350, 20, 10}, Case{720.5, 0, 0.5}, Case{0, -180, 180}}) {
    EXPECT_DOUBLE_EQ(astroview::lst_from_gmst(c.gmst, c.lon), c.lst) << c.gmst << " " << c.lon;
  }
  EXPECT_EQ(astroview::hhmm(quorin_time::utc_from_calendar(2024, 3, 20, 3, 6, 0.0).jd), "03:06");
  // A date the calendar cannot hold is written "JD…"; under 16 characters there is no time in it.
  EXPECT_EQ(astroview::hhmm({-68570.0, 0.0}), "--:--");
}

// ---------------------------------------------------------------- background task

struct Inbox {
  // Filled by the task's handle under this mutex; cv is notified after each push.
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Msg> got;
  // Blocks until n messages have arrived or 20 s pass, then returns every message read as
  // AstroReady, so no other kind may be posted to it.
  std::vector<model::msg::AstroReady> wait(std::size_t n) {
    std::unique_lock lock(mutex);
    // On timeout it returns whatever has arrived, so a missing message shows up as a short vector
    // instead of a hang.
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return got.size() >= n; });
    std::vector<model::msg::AstroReady> out;
    for (const auto& m : got) out.push_back(*m.get_if<model::msg::AstroReady>());
    return out;
  }
};

TEST(AstroTask, SendsOneSharedStatePerRequestAndNothingForAnUnconvertibleDate) {
  auto inbox = std::make_shared<Inbox>();
  auto handle = glimra_ui::Handle<Msg>::mapped([inbox](Msg m) {
    std::lock_guard lock(inbox->mutex);
    inbox->got.push_back(std::move(m));
    inbox->cv.notify_all();
  });
  auto broken = engine::sample_chart();
  broken.birth_data.month = 13;

  ::testing::internal::CaptureStderr();
  // Generation 8 carries month 13 and should post nothing, only an stderr line; generation 9 is
  // the valid request.
  astroview::spawn_astro_task(handle, broken, false, 8);
  astroview::spawn_astro_task(handle, engine::sample_chart(), false, 9);
  auto got = inbox->wait(1);
  // Gives the failing task time to post anything it might before stderr is read back and the count
  // is checked again.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string err = ::testing::internal::GetCapturedStderr();

  // The message has already arrived, so this wait returns at once; a size of 1 shows that
  // generation 8 posted nothing.
  ASSERT_EQ(inbox->wait(1).size(), 1u);
  EXPECT_EQ(got[0].generation, 9u);
  ASSERT_TRUE(got[0].state);
  EXPECT_EQ(got[0].state->instant_text, "1990-06-21T17:00:00.000");
  EXPECT_NE(err.find("quorin · astro: Invalid month"), std::string::npos) << err;

  // The inert form still runs the task; its message goes nowhere.
  astroview::spawn_astro_task(glimra_ui::Handle<Msg>::inert(), engine::sample_chart(), false, 10);
}

TEST(MsgCopy, ChosenPathsStayAbsentAndTheStateIsShared) {
  Msg none(model::msg::ImportChosen{});
  // clone keeps an absent chosen path absent and copies a present one unchanged.
  EXPECT_FALSE(none.clone().get_if<model::msg::ImportChosen>()->path);
  Msg some(model::msg::ExportChosen{std::filesystem::path("/tmp/g.json")});
  EXPECT_EQ(some.clone().get_if<model::msg::ExportChosen>()->path, std::filesystem::path("/tmp/g.json"));
  Msg none_out(model::msg::ExportChosen{});
  EXPECT_FALSE(none_out.clone().get_if<model::msg::ExportChosen>()->path);

  auto state = std::make_shared<const AstroState>();
  std::optional<Msg> ready(Msg(model::msg::AstroReady{state, 4}));
  {
    Msg copy = ready->clone();
    // Three owners: state itself, the message in ready and the clone, all pointing at the same
    // object.
    EXPECT_EQ(state.use_count(), 3);
    EXPECT_EQ(copy.get_if<model::msg::AstroReady>()->state.get(), state.get());
  }
  EXPECT_EQ(state.use_count(), 2);
  ready.reset();
  EXPECT_EQ(state.use_count(), 1);
}

// ---------------------------------------------------------------- panels

AstroState fixture() {
  // Body i is set below the horizon at altitude −5 − i, azimuth 10i, right ascension 15i°,
  // declination −i and 1 + i au, all with rise 06:30, transit 12:05 and set 17:45; afterwards only
  // the Sun (0) at 40° and body 5 at 10° are raised above it.
  AstroState s;
  s.instant_text = "1990-06-21T17:00:00.000";
  s.place = "Lima";
  for (std::uint8_t i = 0; i < astroview::kBodies; ++i) {
    quorin_skywatch::SkyPosition p;
    p.altitude_deg = -5.0 - i;
    p.azimuth_deg = 10.0 * i;
    p.ra_deg = 15.0 * i;
    p.dec_deg = -i;
    p.distance_au = 1.0 + i;
    s.positions[i] = {i, p};
    s.rise_set[i].body = i;
    s.rise_set[i].rts.transit = quorin_time::utc_from_calendar(1990, 6, 21, 12, 5, 0.0).jd;
    s.rise_set[i].rts.rise = quorin_time::utc_from_calendar(1990, 6, 21, 6, 30, 0.0).jd;
    s.rise_set[i].rts.set = quorin_time::utc_from_calendar(1990, 6, 21, 17, 45, 0.0).jd;
    s.rise_set[i].rts.transit_altitude_deg = 42.25;
  }
  auto up = [&](std::size_t i, double alt) {
    s.positions[i].second.altitude_deg = alt;
    s.positions[i].second.above_horizon = true;
  };
  up(0, 40.0);
  up(5, 10.0);
  return s;
}

TEST(AstroPanels, SkyRowsHighestFirstThenTheHiddenInBodyOrder) {
  const auto lines = lines_of(astroview::view_cielo(fixture(), theme()));
  // Twelve lines: the instant and place header, the column heading and the ten bodies.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0].text, "1990-06-21T17:00:00.000 UTC  ·  Lima");
  EXPECT_EQ(lines[1].text, "cuer      alt      az  dist(au)");
  EXPECT_EQ(lines[2].text, "Sol     40.0°    0.0°     1.000");
  // Body 5 sorts second by altitude, showing its 50° azimuth and 6 au distance.
  EXPECT_EQ(lines[3].text, "Jup     10.0°   50.0°     6.000");
  // The eight bodies below the horizon keep their index order.
  const char* const rest[] = {"Lun", "Mer", "Ven", "Mar", "Sat", "Ura", "Nep", "Plu"};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(lines[4 + i].text.substr(0, 3), rest[i]);
    // Hidden bodies use theme slot 10 and bodies above the horizon use slot 9.
    EXPECT_TRUE(same(lines[4 + i].color, view::slot(theme(), 10))) << i;
  }
  EXPECT_TRUE(same(lines[2].color, view::slot(theme(), 9)));
  EXPECT_TRUE(same(lines[3].color, view::slot(theme(), 9)));
}

TEST(AstroPanels, RiseAndSetColumnsAndTheirMissingTimes) {
  auto s = fixture();
  auto& never = s.rise_set[1].rts;  // the Moon never rises
  never.always_below = true;
  never.rise.reset();
  never.set.reset();
  auto& circ = s.rise_set[2].rts;  // Mercury never sets
  circ.always_above = true;
  circ.rise.reset();
  circ.set.reset();
  s.rise_set[3].rts.rise.reset();  // Venus: only a set in the window
  // A Julian date the calendar cannot hold makes Mars's transit read "--:--".
  s.rise_set[4].rts.transit = {-68570.0, 0.0};
  const auto t = texts_of(astroview::view_ortoocaso(s, theme()));
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[1], "cuer     orto    culm    alt°   ocaso  (UTC)");
  EXPECT_EQ(t[2], "Sol     06:30   12:05   42.2   17:45");
  // The 42.25° transit altitude prints as 42.2 in every row; a body that never rises shows "----"
  // for both rise and set.
  EXPECT_EQ(t[3], "Lun      ----   12:05   42.2    ----");
  // A circumpolar body shows "circ" in the rise column and "----" in the set column.
  EXPECT_EQ(t[4], "Mer      circ   12:05   42.2    ----");
  EXPECT_EQ(t[5], "Ven      ----   12:05   42.2   17:45");
  EXPECT_EQ(t[6], "Mar     06:30   --:--   42.2   17:45");
}

TEST(AstroPanels, SundialShadowOnlyWithTheSunHighEnough) {
  auto s = fixture();
  s.sundial.sun.altitude_deg = 0.5;
  s.sundial.sun.azimuth_deg = 61.234;
  s.sundial.hour_angle_deg = -85.5;
  auto t = texts_of(astroview::view_sundial(s, theme()));
  EXPECT_EQ(t, (std::vector<std::string>{"1990-06-21T17:00:00.000 UTC  ·  Lima", "Sol", "altitud 0.50°   azimut 61.23°",
                                         "ángulo horario -85.50°", "Sombra del gnomon",
                                         "Sol bajo el horizonte — sin sombra"}));
  // The shadow lines depend on shadow_length being set: the altitude stays 0.5° in both halves,
  // yet adding a length and azimuth turns the no-shadow line into three lines.
  s.sundial.shadow_azimuth_deg = 241.234;
  s.sundial.shadow_length = 1.5;
  t = texts_of(astroview::view_sundial(s, theme()));
  ASSERT_EQ(t.size(), 8u);
  EXPECT_EQ(t[5], "azimut de sombra 241.23°");
  EXPECT_EQ(t[6], "largo / altura del gnomon = 1.50");
  EXPECT_EQ(t[7], "(gnomon de 1 m -> sombra de 1.50 m)");
}

TEST(AstroPanels, TidesEclipsesAndEphemerisTexts) {
  auto s = fixture();
  // The fields as the texts show them: total height, then the Moon's height, zenith distance and
  // position, then the Sun's height, zenith distance and position.
  s.tide = {0.2345, 0.1999, 30.0, {}, -0.0123, 100.04, {}};
  s.tide.moon.altitude_deg = 60.0;
  s.tide.sun.altitude_deg = -10.04;
  EXPECT_EQ(texts_of(astroview::view_mareas(s, theme())),
            (std::vector<std::string>{"1990-06-21T17:00:00.000 UTC  ·  Lima", "Marea de equilibrio", "total +0.234 m",
                                      "Componentes", "Luna   +0.200 m   cenital 30.0°   alt 60.0°",
                                      "Sol    -0.012 m   cenital 100.0°   alt -10.0°",
                                      "MVP: fuerza generadora, sin respuesta hidrodinámica de la cuenca."}));

  // Solar fields read back as separation 0.4°, Sun radius 0.26°, Moon radius 0.27° and magnitude
  // 0.9876 → 0.988; the lunar distances round to whole km (2500.4 → 2500, 4600.6 → 4601).
  s.solar = {0.4, 0.26, 0.27, 0.95, 0.9876, quorin_eclipses::SolarEclipseKind::Annular};
  s.lunar = {2500.4, 4600.6, 9900.0, 0.0, quorin_eclipses::LunarEclipseKind::Penumbral};
  EXPECT_EQ(texts_of(astroview::view_eclipses(s, theme())),
            (std::vector<std::string>{
                "1990-06-21T17:00:00.000 UTC  ·  Lima", "Eclipse solar", "tipo: anular   magnitud 0.988",
                "separación Sol·Luna 0.400°   (r Sol 0.260°, r Luna 0.270°)", "Eclipse lunar",
                "tipo: penumbral   magnitud umbral 0.000", "γ 2500 km   umbra 4601 km   penumbra 9900 km"}));

  const auto e = texts_of(astroview::view_efemerides(s, theme()));
  // Right ascension 15i° is printed in hours, so Pluto (i = 9, 135°) reads 9.000h and −9.00°.
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[1], "cuer      AR(h)     dec°   dist(au)");
  EXPECT_EQ(e[2], "Sol      0.000h    0.00°     1.0000");
  EXPECT_EQ(e[11], "Plu      9.000h   -9.00°    10.0000");
}

TEST(AstroPanels, EclipsesOfTheSampleChartShowTheNarrowerUmbra) {
  // A day before new moon the Moon is on the Sun's side; the shadow at its distance is still an
  // umbra of about 4,900 km inside a penumbra of about 8,140 km.
  const auto s = astroview::compute_astro(engine::sample_chart(), false);
  ASSERT_TRUE(s);
  const auto t = texts_of(astroview::view_eclipses(*s, theme()));
  ASSERT_EQ(t.size(), 7u);
  EXPECT_EQ(t[5], "tipo: ninguno   magnitud umbral 0.000");
  double gamma = 0, umbra = 0, penumbra = 0;
  // NOLINTNEXTLINE(cert-err34-c): the program's own text, of a known form
  ASSERT_EQ(std::sscanf(t[6].c_str(), "γ %lf km   umbra %lf km   penumbra %lf km", &gamma, &umbra, &penumbra), 3)
      << t[6];
  EXPECT_NEAR(umbra, 4900, 30);
  EXPECT_NEAR(penumbra, 8140, 30);
}

TEST(AstroPanels, PlaceholderUntilAStateExistsAndTheSettingsLines) {
  model::Model m;
  // With no astro state in the model, the tide panel shows only its placeholder.
  Laid l(panels::panel(model::ToolPanel::Mareas).content(m, theme()), 360, 400);
  // Nine shimmer boxes: the first 60 % of the width and 10 high, the rest full width and 12 high.
  std::vector<glimra_layout::LayoutRect> boxes;
  for (const auto& n : l.mounted.nodes)
    if (n.radius == 4.0) boxes.push_back(l.rect(n));
  ASSERT_EQ(boxes.size(), 9u);
  EXPECT_NEAR(boxes[0].width, 0.6f * boxes[1].width, 1.0f);
  EXPECT_FLOAT_EQ(boxes[0].height, 10.0f);
  EXPECT_FLOAT_EQ(boxes[8].height, 12.0f);
  // The placeholder carries no text at all.
  EXPECT_EQ(texts_of(panels::panel(model::ToolPanel::Mareas).content(m, theme())).size(), 0u);

  m.astro = std::make_shared<const AstroState>(fixture());
  EXPECT_EQ(texts_of(panels::panel(model::ToolPanel::Efemerides).content(m, theme()))[1],
            "cuer      AR(h)     dec°   dist(au)");

  // Laid out 1400 high so the lines about the astro state are placed too.
  Laid cfg(chrome::config::config_view(m, theme()), 360, 1400);
  EXPECT_EQ(cfg.texts("instante: 1990-06-21T17:00:00.000 UTC"), 1u);
  EXPECT_EQ(cfg.texts("lugar: Lima"), 1u);
}

TEST(SkyView, ComputingLineUntilTheStateThenTheSkyWithItsSwitch) {
  model::Model m;
  m.chart_view = model::ChartView::Cielo;
  {
    // With m.astro unset there is a single "calculando" line and no painted node.
    Laid l(chrome::graficas::graphic_for(m, m.chart, m.render, 720, theme(), true), 800, 800);
    EXPECT_EQ(l.texts("Cielo del observador — calculando…"), 1u);
    EXPECT_EQ(l.count([](const auto& n) { return n.paint != nullptr; }), 0u);
  }
  m.astro = std::make_shared<const AstroState>(fixture());
  for (bool nadir : {false, true}) {
    m.sky_nadir = nadir;
    Laid l(chrome::graficas::graphic_for(m, m.chart, m.render, 720, theme(), true), 800, 800);
    // The switch names the other direction: "Ver nadir ↓" while showing the zenith, "Ver cénit ↑"
    // while showing the nadir.
    const std::string label = nadir ? "Ver cénit ↑" : "Ver nadir ↓";
    ASSERT_EQ(l.texts(label), 1u);
    EXPECT_TRUE(l.click_on(label).is<model::msg::ToggleSkyNadir>());
    // The canvas fills what the switch row leaves.
    const auto* canvas = l.find([](const auto& n) { return n.paint != nullptr; });
    ASSERT_NE(canvas, nullptr);
    // The canvas takes more than 700 of the 800 pixels of height.
    EXPECT_GT(l.rect(*canvas).height, 700.0f);
  }
}

}  // namespace astroview_test
