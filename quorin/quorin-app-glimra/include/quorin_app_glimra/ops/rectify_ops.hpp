#pragma once
// The rectification panel's three operations. Each changes the model in place and reports only
// through its error and status texts; the error text is never cleared here.
#include <cstdint>
#include <string>

#include "quorin_app_glimra/model/model.hpp"
#include "quorin_model/birth_data.hpp"

namespace quorin_app_glimra::rectify_ops {

// Sweeps the stored birth time ±120 minutes against the known event ages.
void run_rectify(model::Model& m);
// Moves the birth time by the sweep's best offset (carrying the date), consumes the result, drops
// the nudge, saves and recomputes.
void apply_rectify(model::Model& m);
// The RQ triggers at the trigger age (nudge included) and the topocentric directions (stored time).
void compute_triggers(model::Model& m);

// The birth data moved by `offset_s` seconds: the second is cut to a whole number first (NaN
// counts as 0), the date rolls over days, months and years, and the time becomes exact.
quorin_model::StoredBirthData shifted_birth(const quorin_model::StoredBirthData& b, std::int64_t offset_s);
// "Rectificación: +450 s (+7 min) · error 3.25".
std::string sweep_status(std::int64_t best_offset_s, float score);

}  // namespace quorin_app_glimra::rectify_ops
