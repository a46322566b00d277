/*
 * Tests the slow-call watcher. threshold_from turns an optional setting string into a millisecond
 * threshold, and nombre_corto shortens a source path into a site name. One Vigia then decides, per
 * update site and per view, whether a timing gets a line: the first slow call, then only a new
 * worst. TimedCall reads the clock only when timing is on, and init_line words a slow init.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "glimra_ui/eventloop/vigia.hpp"

namespace {

namespace vg = glimra_ui::eventloop::vigia;
using namespace std::chrono_literals;

// Null, empty, space-padded and non-numeric text keep the default of 100; signed, fractional,
// zero, negative, infinite and NaN values are returned as read.
TEST(Threshold, ReadsWholeDecimalsAndKeepsTheDefaultOtherwise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* value;
    double expected;
  } cases[] = {
      {nullptr, 100.0}, {"", 100.0}, {" 50", 100.0}, {"50 ", 100.0}, {"abc", 100.0},    {"\xff", 100.0}, {"50", 50.0},
      {"+7.5", 7.5},    {"0", 0.0},  {"-5", -5.0},   {"1e2", 100.0}, {"inf", INFINITY}, {"NaN", nan},
  };
  for (const auto& c : cases) {
    const double got = vg::threshold_from(c.value, 100.0);
    // NaN never equals itself, so that case is checked with isnan rather than EXPECT_EQ.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << (c.value ? c.value : "(unset)");
    } else {
      EXPECT_EQ(got, c.expected) << (c.value ? c.value : "(unset)");
    }
  }
}

// The name keeps what follows the last "glimra-ui/"; a path without it comes back unchanged.
TEST(Site, ShortNameIsThePathAfterTheLastGlimraUi) {
  EXPECT_EQ(vg::nombre_corto("/w/glimra/glimra-ui/src/eventloop/mod.cpp"), "src/eventloop/mod.cpp");
  EXPECT_EQ(vg::nombre_corto("a/glimra-ui/b/glimra-ui/c.cpp"), "c.cpp");
  EXPECT_EQ(vg::nombre_corto("elsewhere/x.cpp"), "elsewhere/x.cpp");
}

// At one site: 150 gets the full line, 120 is no new worst, and 200 is reported as the worst of
// the three slow calls so far. The 99.9 call stays out of the count, so 250 is the fourth.
TEST(Vigia, SlowUpdatesAtOneSiteReportFirstAndNewWorstOnly) {
  vg::Vigia v;
  const std::string first =
      "glimra: update bloqueó el hilo de UI 150 ms (src/x.cpp:10) — el trabajo pesado va a un worker (ver "
      "COMPUTO-FUERA-DEL-HILO-UI.md)";
  EXPECT_EQ(v.registrar("src/x.cpp:10", 150.0, 100.0), first);
  EXPECT_EQ(v.registrar("src/x.cpp:10", 120.0, 100.0), std::nullopt);
  EXPECT_EQ(v.registrar("src/x.cpp:10", 200.0, 100.0),
            "glimra: update bloqueó el hilo de UI 200 ms (src/x.cpp:10) — peor de 3 veces en este sitio");
  // Fast calls are not counted; another site starts afresh.
  EXPECT_EQ(v.registrar("src/x.cpp:10", 99.9, 100.0), std::nullopt);
  EXPECT_EQ(v.registrar("src/x.cpp:10", 250.0, 100.0),
            "glimra: update bloqueó el hilo de UI 250 ms (src/x.cpp:10) — peor de 4 veces en este sitio");
  EXPECT_NE(v.registrar("src/y.cpp:3", 100.0, 100.0), std::nullopt);  // exactly the threshold reports
}

// A threshold of zero, below zero or NaN turns reporting off, even for a million milliseconds.
TEST(Vigia, ThresholdOffOrNotANumberNeverReports) {
  vg::Vigia v;
  EXPECT_EQ(v.registrar("s:1", 1e6, 0.0), std::nullopt);
  EXPECT_EQ(v.registrar("s:1", 1e6, -5.0), std::nullopt);
  EXPECT_EQ(v.registrar_vista("view_overlay()", 1e6, std::nan("")), std::nullopt);
  EXPECT_EQ(v.record_main_view(1e6, std::nan("")), std::nullopt);
}

// 5.0 is under 16.7 and does not use up the cold start. The first slow frame gets the cold-start
// line, with 40.25 printed to one decimal. The next slow frame gets the every-frame line with its
// ceiling, 1000 / 20 = 50 fps. 18 is no new worst, and 25 beats 20, giving 40 fps.
TEST(Vigia, MainViewColdStartThenEveryFrameThenNewWorst) {
  vg::Vigia v;
  EXPECT_EQ(v.record_main_view(5.0, 16.7), std::nullopt);  // fast: the cold start waits
  EXPECT_EQ(v.record_main_view(40.25, 16.7),
            "glimra: el primer view() tardó 40.2 ms — incluye cachés frías (fuentes), así que todavía no dice nada "
            "sobre el régimen. Si se repite, se avisa de nuevo");
  EXPECT_EQ(v.record_main_view(20.0, 16.7),
            "glimra: view() tardó 20.0 ms y corre en CADA cuadro — si la ventana repinta en continuo, eso es un "
            "techo de 50 fps; el trabajo pesado se precomputa en `update` o va a un worker (ver "
            "COMPUTO-FUERA-DEL-HILO-UI.md)");
  EXPECT_EQ(v.record_main_view(18.0, 16.7), std::nullopt);
  EXPECT_EQ(v.record_main_view(25.0, 16.7), "glimra: view() tardó 25.0 ms (techo 40 fps) — peor de 3 cuadros");
}

// An overlay view reports the every-frame line on its first slow frame, and the main view's
// first-frame allowance is left untouched.
TEST(Vigia, OverlayViewNeverWritesTheColdStartLine) {
  vg::Vigia v;
  auto line = v.registrar_vista("view_overlay()", 30.0, 16.7);
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->starts_with("glimra: view_overlay() tardó 30.0 ms y corre en CADA cuadro")) << *line;
  // The main view's cold start is still ahead.
  EXPECT_TRUE(v.record_main_view(30.0, 16.7)->starts_with("glimra: el primer view()"));
}

// Off timers return nullopt without a read. An on timer reads once when built and once in finish,
// so the 150 ms 250 µs step gives 150.25.
TEST(TimedCall, ReadsTheClockOnlyWhenTimingIsOn) {
  int reads = 0;
  vg::TimePoint t{};
  auto clock = [&] {
    ++reads;
    return t;
  };
  for (double off : {0.0, -5.0}) {
    vg::TimedCall m(off, clock);
    EXPECT_EQ(m.finish(), std::nullopt);
  }
  EXPECT_EQ(reads, 0);
  vg::TimedCall on(100.0, clock);
  t += 150ms + 250us;
  EXPECT_DOUBLE_EQ(*on.finish(), 150.25);
  EXPECT_EQ(reads, 2);
}

// 150.4 ms is printed as whole milliseconds, 150.
TEST(Init, LineNamesTheFrozenWindow) {
  EXPECT_EQ(vg::init_line(150.4),
            "glimra: init tardó 150 ms antes del primer cuadro — corre DENTRO de `resumed`, con la ventana ya creada, "
            "así que eso es la ventana congelada (ver COMPUTO-FUERA-DEL-HILO-UI.md)");
}

}  // namespace
