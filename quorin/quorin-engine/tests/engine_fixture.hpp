#pragma once
// What the engine tests share: variations of the sample chart (quorin_model::sample_chart) and
// the text of backend errors.
#include <cstdint>
#include <string>

#include "quorin_engine/error.hpp"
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

// The text of a backend error; any other error says so.
inline std::string backend_text(const quorin_engine::EngineError& e) {
  const auto* b = e.get_if<quorin_engine::EngineError::Backend>();
  return b ? b->text : "not a backend error: " + e.display();
}

}  // namespace engine_test
