/*
 * Stores each chart's per-module state as one module_state row keyed by chart id and module id,
 * with the flag as an integer and the settings as JSON text.
 */
#include "statement.hpp"

namespace quorin_store {

using quorin_model::ChartId;
using quorin_model::ModuleState;

StoreResult<std::vector<ModuleState>> Store::list_module_states(const ChartId& chart) const {
  std::string chart_text = chart.display();
  Locked lk(*inner_);
  auto st = BASE_TRY(Statement::prepare(
      lk.db(), "SELECT chart_id, module_id, enabled, config_json FROM module_state WHERE chart_id = ?1",
      {std::string_view(chart_text)}));
  // There is no ORDER BY, so rows come back in whatever order SQLite yields. Any nonzero enabled
  // reads as true.
  return collect<ModuleState>(st, [](const Statement& row) -> StoreResult<ModuleState> {
    std::string id_text = BASE_TRY(row.text(0));
    std::string module_id = BASE_TRY(row.text(1));
    std::int32_t enabled = BASE_TRY(row.int32(2));
    std::string config_text = BASE_TRY(row.text(3));
    ModuleState m;
    m.chart_id = BASE_TRY(decode_id<ChartId>(id_text));
    m.module_id = std::move(module_id);
    m.enabled = enabled != 0;
    // A cell that is not JSON reads as null.
    auto parsed = base::json::parse(config_text);
    if (parsed) m.config_json = std::move(*parsed);
    return m;
  });
}

StoreResult<void> Store::upsert_module_state(const ModuleState& state) const {
  std::string chart_text = state.chart_id.display();
  std::string config_text = base::json::to_string(state.config_json);
  Locked lk(*inner_);
  // Inserts the row or, when the chart_id and module_id pair exists, replaces its flag and
  // settings. The chart_id foreign key refuses an unknown chart.
  return execute(lk.db(),
                 "INSERT INTO module_state (chart_id, module_id, enabled, config_json) VALUES (?1, ?2, ?3, ?4) "
                 "ON CONFLICT(chart_id, module_id) DO UPDATE SET enabled = excluded.enabled, "
                 "config_json = excluded.config_json",
                 {std::string_view(chart_text), std::string_view(state.module_id), std::int64_t{state.enabled ? 1 : 0},
                  std::string_view(config_text)});
}

}  // namespace quorin_store
