#pragma once
// Stored charts for the engine tests: the Lima sample and variations of it.
#include <string>

#include "quorin_model/chart.hpp"

namespace engine_test {

// Lima, 1990-06-21 12:00 local time (UTC−5).
inline quorin_model::Chart lima_chart() {
  quorin_model::Chart c;
  c.kind = quorin_model::ChartKind::Natal;
  c.label = "Carta de muestra (Lima)";
  c.birth_data.year = 1990;
  c.birth_data.month = 6;
  c.birth_data.day = 21;
  c.birth_data.hour = 12;
  c.birth_data.minute = 0;
  c.birth_data.second = 0.0;
  c.birth_data.tz_offset_minutes = -300;
  c.birth_data.latitude_deg = -12.0464;
  c.birth_data.longitude_deg = -77.0428;
  c.birth_data.birthplace_label = "Lima, Perú";
  return c;
}

// A chart on a day of its own (distinct cache key per n).
inline quorin_model::Chart chart_on_day(std::uint32_t n) {
  quorin_model::Chart c = lima_chart();
  c.birth_data.year = 1971;
  c.birth_data.month = 1 + n % 12;
  c.birth_data.day = 1 + n % 28;
  c.birth_data.minute = n % 60;
  return c;
}

}  // namespace engine_test
