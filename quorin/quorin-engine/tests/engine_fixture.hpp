#pragma once
// Variations of the sample chart (quorin_model::sample_chart) for the engine tests.
#include <cstdint>

#include "quorin_model/chart.hpp"

namespace engine_test {

// A chart on a day of its own (distinct cache key per n).
inline quorin_model::Chart chart_on_day(std::uint32_t n) {
  quorin_model::Chart c = quorin_model::sample_chart();
  c.birth_data.year = 1971;
  c.birth_data.month = 1 + n % 12;
  c.birth_data.day = 1 + n % 28;
  c.birth_data.minute = n % 60;
  return c;
}

}  // namespace engine_test
