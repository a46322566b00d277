/*
 * Checks the small helper modules. Progress covers byte, duration and speed text and speed over a
 * sliding sample window. Attention turns volume, battery and load or temperature readings into one
 * signal. Layout cuts the screen into strips for the surfaces, and the screen-kind lookup is
 * checked as well. Each Transferencia and Atencion is fed readings in time order, and the time
 * passed to each call drives windows and notice lifetimes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sholt_core/atencion.hpp"
#include "sholt_core/layout.hpp"
#include "sholt_core/pantalla.hpp"
#include "sholt_core/progreso.hpp"

namespace sholt_core {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Progreso, Texts) {
  using progreso::fmt_bytes;
  // Units step by 1000: whole bytes, KB and MB with one decimal, GB and TB with two; 999999 shows
  // as "1000.0 KB" with no step up after rounding.
  EXPECT_EQ(fmt_bytes(0), "0 B");
  EXPECT_EQ(fmt_bytes(999), "999 B");
  EXPECT_EQ(fmt_bytes(1000), "1.0 KB");
  EXPECT_EQ(fmt_bytes(999999), "1000.0 KB");
  EXPECT_EQ(fmt_bytes(1500000), "1.5 MB");
  EXPECT_EQ(fmt_bytes(2'500'000'000), "2.50 GB");
  EXPECT_EQ(fmt_bytes(1'000'000'000'000), "1.00 TB");

  struct Case {
    double seconds;
    std::string_view text;
  };
  // Seconds are rounded first, so 59.5 becomes 60, or "1 min 0 s", and 3599.4 becomes "59 min 59
  // s"; from 3600 on the text is in hours and minutes. Negative values, NaN and minus infinity
  // give "0 s".
  for (const Case& c : {Case{59.5, "1 min 0 s"}, Case{3599.4, "59 min 59 s"}, Case{3600, "1 h 0 min"}, Case{-5, "0 s"},
                        Case{nan, "0 s"}, Case{-inf, "0 s"}, Case{0.4, "0 s"}, Case{inf, "5124095576030431 h 0 min"}})
    EXPECT_EQ(progreso::fmt_duracion(c.seconds), c.text) << c.seconds;

  // Speed uses the byte text plus "/s"; negative and NaN speeds give "0 B/s".
  EXPECT_EQ(progreso::fmt_velocidad(1500.7), "1.5 KB/s");
  EXPECT_EQ(progreso::fmt_velocidad(-3), "0 B/s");
  EXPECT_EQ(progreso::fmt_velocidad(nan), "0 B/s");
}

TEST(Progreso, SpeedOverAThreeSecondWindow) {
  progreso::Transferencia t;
  t.muestrear(100, 1.0);
  // One sample cannot give a speed, and a second sample at the same time gives none either.
  EXPECT_EQ(t.velocidad, std::nullopt);
  t.muestrear(300, 1.0);  // same time: no speed
  EXPECT_EQ(t.velocidad, std::nullopt);
  t.muestrear(500, 2.0);
  EXPECT_EQ(t.velocidad, 400.0);  // (500 − 100) / 1
  t.muestrear(200, 3.0);          // a smaller count never goes back
  EXPECT_EQ(t.transferidos, 500u);
  t.muestrear(1500, 6.0);
  // Samples at 1.0 and 1.0 are older than 3.0; the one at 2.0 is too, but 3.0 is not: one
  // sample at or before three seconds ago stays.
  EXPECT_EQ(t.muestras.front().first, 2.0);
  // The oldest kept sample is at 2.0 with 500 bytes, so the speed is (1500 − 500) / (6.0 − 2.0) =
  // 250.
  EXPECT_EQ(t.velocidad, 250.0);

  progreso::Transferencia u;
  for (int i = 0; i < 300; ++i) u.muestrear(static_cast<std::uint64_t>(i), i * 0.001);
  // 300 samples inside 0.3 s leave 256 muestras and 64 historial entries.
  EXPECT_EQ(u.muestras.size(), 256u);
  EXPECT_EQ(u.historial.size(), 64u);
}

TEST(Progreso, Fraction) {
  progreso::Transferencia t;
  t.estado = progreso::EstadoTransferencia::EnCurso;
  // While in progress with no total, there is no fraction; a total of 0 counts as complete.
  EXPECT_EQ(t.fraccion(), std::nullopt);
  t.total = 0;
  EXPECT_EQ(t.fraccion(), 1.0f);
  t.total = 400;
  t.muestrear(100, 0);
  // 100 of 400 gives 0.25.
  EXPECT_EQ(t.fraccion(), 0.25f);
  t.muestrear(600, 1);  // past the total: the total grows
  EXPECT_EQ(t.total, 600u);
  progreso::Transferencia done;
  done.estado = progreso::EstadoTransferencia::Terminada;
  // A finished transfer reports 1.0 with no total set.
  EXPECT_EQ(done.fraccion(), 1.0f);
}

using atencion::Atencion;
using atencion::EventoBateria;
using atencion::Lectura;
using atencion::Senal;

TEST(Atencion, VolumeNoticeLastsOnePointSixSeconds) {
  Atencion a;
  Lectura r{.volumen = 0.5f};
  EXPECT_EQ(a.update(r, 0.0), Senal(Senal::Ninguna{}));  // the first reading raises nothing
  r.volumen = 0.505f;
  // A change of 0.005 raises nothing, while the step of 0.1 to 0.605 does.
  EXPECT_EQ(a.update(r, 0.5), Senal(Senal::Ninguna{}));
  r.volumen = 0.605f;
  Senal v = Senal::Volumen{false, 0.605f};
  EXPECT_EQ(a.update(r, 1.0), v);
  // The notice holds from 1.0 until just before 2.6, that is 1.6 s.
  EXPECT_EQ(a.update(r, 2.5999), v);
  EXPECT_EQ(a.update(r, 2.6), Senal(Senal::Ninguna{}));
  r.silencio = true;
  // A change of silencio alone raises the notice again, now muted.
  EXPECT_EQ(a.update(r, 3.0), Senal(Senal::Volumen{true, 0.605f}));
}

TEST(Atencion, BatteryEvents) {
  struct Case {
    float before, now;
    bool was_charging, charging;
    std::optional<EventoBateria> event;
  };
  // Each row is two readings. A drop to 0.07 is Critica, 0.25 to 0.15 is Baja and a drop that
  // starts at 0.15 is nothing. Starting to charge is Cargando, and reaching 0.995 or 0.99 while
  // charging is Llena, but 0.99 to 1.0 is nothing.
  const Case cases[] = {
      {0.19f, 0.07f, false, false, EventoBateria::Critica},
      {0.25f, 0.15f, false, false, EventoBateria::Baja},
      {0.15f, 0.10f, false, false, std::nullopt},
      {0.5f, 0.5f, false, true, EventoBateria::Cargando},
      {0.5f, 0.995f, false, true, EventoBateria::Llena},
      {0.98f, 0.99f, true, true, EventoBateria::Llena},
      {0.99f, 1.0f, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    Atencion a;
    a.update(Lectura{.bateria = c.before, .cargando = c.was_charging}, 0.0);
    // The first reading had the default volume, so when no battery event fires, the move to 0.3 is
    // reported as a volume notice instead.
    Senal s = a.update(Lectura{.bateria = c.now, .volumen = 0.3f, .cargando = c.charging}, 10.0);
    if (c.event)
      EXPECT_EQ(s, Senal(Senal::Bateria{*c.event, c.charging, c.now})) << c.before << " → " << c.now;
    else
      EXPECT_EQ(s, Senal(Senal::Volumen{false, 0.3f})) << c.before;  // only the volume moved
    // Repeating the same reading 4 s later gives nothing: the event does not repeat, and the
    // volume notice has passed its 1.6 s.
    EXPECT_EQ(a.update(Lectura{.bateria = c.now, .volumen = 0.3f, .cargando = c.charging}, 14.0),
              Senal(Senal::Ninguna{}));
  }
  // No battery before: no event.
  Atencion a;
  a.update(Lectura{}, 0.0);
  // Without an earlier battery level, even 0.01 raises no event.
  EXPECT_EQ(a.update(Lectura{.bateria = 0.01f}, 1.0), Senal(Senal::Ninguna{}));
}

TEST(Atencion, HeatHysteresis) {
  Atencion cool, hot;
  hot.update(Lectura{.carga = 0.9f}, 0.0);
  EXPECT_TRUE(hot.caliente());
  // Once hot, a load of 0.75 keeps reporting Calor, while a tracker that was cool stays quiet at
  // the same load.
  EXPECT_EQ(hot.update(Lectura{.carga = 0.75f}, 1.0), Senal(Senal::Calor{0.75f}));
  EXPECT_EQ(cool.update(Lectura{.carga = 0.75f}, 1.0), Senal(Senal::Ninguna{}));
  EXPECT_EQ(hot.update(Lectura{.temperatura = 75.0f, .carga = 0.1f}, 2.0), Senal(Senal::Calor{0.1f}));
  // 75 degrees keeps it hot at low load, and 69 cools it.
  EXPECT_EQ(hot.update(Lectura{.temperatura = 69.0f, .carga = 0.1f}, 3.0), Senal(Senal::Ninguna{}));
  EXPECT_EQ(cool.update(Lectura{.temperatura = 82.0f}, 4.0), Senal(Senal::Calor{0.0f}));
  // NaN readings neither heat nor cool a tracker.
  EXPECT_NE(cool.update(Lectura{.temperatura = std::nanf(""), .carga = std::nanf("")}, 5.0).get_if<Senal::Calor>(),
            nullptr);
}

using layout::Rect;

TEST(Layout, StripsTakeTheFreeArea) {
  const Rect area{0, 0, 1000, 800};
  Config c;
  Surface top = Surface::bar(Anchor::Top);
  top.thickness = 30.0f;
  c.surfaces = {top};
  // The top bar of 30 takes the top strip; with autohide it takes none.
  EXPECT_EQ(layout::resolve(c, area).free, (Rect{0, 30, 1000, 770}));
  c.surfaces[0].autohide = true;
  EXPECT_EQ(layout::resolve(c, area).free, area);

  Surface off = Surface::bar(Anchor::Left);
  off.enabled = false;
  Surface panel;
  panel.kind = SurfaceKind::Panel;
  Surface bottom_dock = Surface::dock(Anchor::Bottom);
  bottom_dock.thickness = 60.5f;
  Surface side = Surface::sidebar(Anchor::Left);
  Surface right = Surface::bar(Anchor::Right);
  right.thickness = 5000.0f;
  Surface bottom = Surface::bar(Anchor::Bottom);
  bottom.thickness = 0.9f;  // below 1: nothing
  Surface bg = Surface::background();
  c.surfaces = {top, off, panel, bottom_dock, side, right, bottom, bg};
  layout::Layout l = layout::resolve(c, area);
  // Eight surfaces give seven placements because the disabled bar is skipped; the first member is
  // the surface's index in the list.
  ASSERT_EQ(l.placements.size(), 7u);
  EXPECT_EQ(l.placements[0], (layout::Placement{0, {0, 0, 1000, 30}, true}));
  // The panel is placed over the free area at that point and reserves nothing.
  EXPECT_EQ(l.placements[1], (layout::Placement{2, {0, 30, 1000, 770}, false}));
  // The dock's 60.5 comes out as 60 at the bottom, but it does not shrink the free area, which
  // stays 770 high for the sidebar.
  EXPECT_EQ(l.placements[2], (layout::Placement{3, {0, 740, 1000, 60}, false}));
  EXPECT_EQ(l.placements[3], (layout::Placement{4, {0, 30, 44, 770}, true}));
  // The right bar asks for 5000 but gets only the 956 left after the sidebar's 44, leaving a free
  // width of 0.
  EXPECT_EQ(l.placements[4], (layout::Placement{5, {44, 30, 956, 770}, true}));
  // The bottom bar below 1 thick gets an empty rectangle at the bottom edge.
  EXPECT_EQ(l.placements[5], (layout::Placement{6, {44, 800, 0, 0}, true}));
  // The background covers the whole area whatever the strips took.
  EXPECT_EQ(l.placements[6], (layout::Placement{7, area, false}));
  EXPECT_EQ(l.free, (Rect{44, 30, 0, 770}));
}

TEST(Layout, ExtremeThicknessAndAreas) {
  Config c;
  for (float t : {std::nanf(""), -5.0f, 1e30f, -INFINITY}) {
    Surface s = Surface::bar(Anchor::Bottom);
    s.thickness = t;
    c.surfaces.push_back(s);
  }
  // An area near the int32 limits must not give negative heights, nor must NaN, negative or huge
  // thicknesses.
  const Rect huge{INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX};
  layout::Layout l = layout::resolve(c, huge);
  EXPECT_EQ(l.free.height, 0);
  for (const auto& p : l.placements) EXPECT_GE(p.rect.height, 0);
  // A negative area size gives a free height of 0.
  EXPECT_EQ(layout::resolve(c, Rect{0, 0, -10, -10}).free.height, 0);
}

TEST(Pantalla, DeKind) {
  using pantalla::Pantalla;
  // de_kind accepts aliases and accented forms but is case sensitive, and the empty string matches
  // nothing.
  EXPECT_EQ(pantalla::de_kind("reloj"), Pantalla::Reloj);
  EXPECT_EQ(pantalla::de_kind("hora"), Pantalla::Reloj);
  EXPECT_EQ(pantalla::de_kind("lúsmet"), Pantalla::Lusmet);
  EXPECT_EQ(pantalla::de_kind("cuerpo"), Pantalla::Movrek);
  EXPECT_EQ(pantalla::de_kind("Reloj"), std::nullopt);
  EXPECT_EQ(pantalla::de_kind(""), std::nullopt);
  EXPECT_EQ(pantalla::label(Pantalla::Clima), "Clima y cielo");
}

}  // namespace
}  // namespace sholt_core
