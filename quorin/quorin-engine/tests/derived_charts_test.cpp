// Birth data of derived charts and the ISO 8601 reader behind them.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "quorin_engine/derived_charts.hpp"

namespace quorin_engine::bridge::compute {

namespace {

using engine_test::backend_text;

TEST(DerivedCharts, ReadsTheIsoComponents) {
  // Fractional seconds are kept, so 09.500 reads as 9.5.
  EXPECT_EQ(parse_iso8601_components("2024-03-05T07:08:09.500"), (Iso8601Components{2024, 3, 5, 7, 8, 9.5}));
  // Leading plus signs and a one-digit month are accepted, and seconds may reach 60.
  EXPECT_EQ(parse_iso8601_components("+2024-+3-05T07:08:60.000"), (Iso8601Components{2024, 3, 5, 7, 8, 60.0}));
  // Reading stops after the seconds number, so the trailing ":99-x" is ignored and seconds stay 9.
  EXPECT_EQ(parse_iso8601_components("2024-03-05T07:08:09:99-x"), (Iso8601Components{2024, 3, 5, 7, 8, 9.0}));
  // Rejected inputs: a Julian-day form, a negative year, a missing day, missing seconds, a letter
  // in the month, a seconds field with no digits, and a year too long to read.
  for (const char* bad : {"JD2451545.000000", "-0044-03-15T12:00:00.000", "2024-03T07:08:09", "2024-03-05T07:08",
                          "2024-x3-05T07:08:09", "2024-03-05T07:08:", "99999999999-01-01T00:00:00", ""}) {
    EXPECT_FALSE(parse_iso8601_components(bad)) << bad;
  }
}

TEST(DerivedCharts, ProgressionAndTransitChartsInUtc) {
  quorin_model::Chart c = quorin_model::sample_chart();
  c.birth_data.subject_name = "Ana";
  c.birth_data.time_certainty = quorin_model::TimeCertainty::RoundedHour;
  // At zero years the progressed chart is the birth moment itself in UTC. The offset is 0 and the
  // time is marked Exact although the source was RoundedHour; name and place are copied.
  auto zero = compute_progression_chart(c, 0.0);
  ASSERT_TRUE(zero) << zero.error().display();
  const auto& [b, label] = *zero;
  EXPECT_EQ(label, "1990-06-21 17:00 UTC");
  EXPECT_EQ(b.year, 1990);
  EXPECT_EQ(b.hour, 17u);
  EXPECT_EQ(b.minute, 0u);
  EXPECT_NEAR(b.second, 0.0, 1e-3);
  EXPECT_EQ(b.tz_offset_minutes, 0);
  EXPECT_EQ(b.time_certainty, quorin_model::TimeCertainty::Exact);
  EXPECT_EQ(b.subject_name, "Ana");
  EXPECT_EQ(b.birthplace_label, "Lima, Perú");
  EXPECT_EQ(b.latitude_deg, c.birth_data.latitude_deg);

  // Thirty years move the moment by thirty days, from June 21 to July 21.
  auto thirty = compute_progression_chart(c, 30.0);
  ASSERT_TRUE(thirty);
  EXPECT_EQ(thirty->second, "1990-07-21 17:00 UTC");

  auto now = compute_transit_chart(c);
  ASSERT_TRUE(now) << now.error().display();
  EXPECT_GE(now->first.year, 2024);
  EXPECT_EQ(now->first.tz_offset_minutes, 0);
  EXPECT_EQ(now->first.time_certainty, quorin_model::TimeCertainty::Exact);
  EXPECT_EQ(now->first.birthplace_label, "Lima, Perú");
  // Only the label's length is checked, in the form "YYYY-MM-DD HH:MM UTC", because the date
  // depends on when the test runs.
  EXPECT_EQ(now->second.size(), std::string("2026-01-01 00:00 UTC").size());

  quorin_model::Chart bad = c;
  bad.birth_data.month = 300;
  auto failed = compute_progression_chart(bad, 1.0);
  ASSERT_FALSE(failed);
  // backend_text gives the error text without the engine prefix.
  EXPECT_EQ(backend_text(failed.error()), "mes fuera de u8: 300");
}

TEST(DerivedCharts, ReturnCharts) {
  const quorin_model::Chart c = quorin_model::sample_chart();
  // A solar return one year on falls on June 21 or 22 of 1991 and is given in UTC.
  auto sun = quorin_engine::compute_planetary_return_chart(c, "SUN", 1.0, 0);
  ASSERT_TRUE(sun) << sun.error().display();
  EXPECT_EQ(sun->first.year, 1991);
  EXPECT_EQ(sun->first.month, 6u);
  EXPECT_TRUE(sun->first.day == 21u || sun->first.day == 22u) << sun->first.day;
  EXPECT_EQ(sun->first.tz_offset_minutes, 0);

  auto unknown = compute_planetary_return_chart(c, "Sol", 1.0, 0);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(backend_text(unknown.error()), "body desconocido: Sol");
  // Ceres is a known body but absent from the natal chart, which gives a different error from an
  // unknown name.
  auto ceres = compute_planetary_return_chart(c, "ceres", 1.0, 0);
  ASSERT_FALSE(ceres);
  EXPECT_EQ(backend_text(ceres.error()), "natal chart sin Ceres — return imposible");
}

}  // namespace

}  // namespace quorin_engine::bridge::compute
