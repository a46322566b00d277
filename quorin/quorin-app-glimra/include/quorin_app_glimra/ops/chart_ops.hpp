#pragma once
// The operations on the chart on screen that the others share: computing render models with the
// user's display choices, the overlay and wheel switches, marking the background results stale,
// writing the UI-state file and printing.
#include <cstdint>

#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/services/engine.hpp"

namespace quorin_app_glimra::chart_ops {

// The chart computed with the model's overlays, harmonic, switches and time offset.
engine::Computed compute(const model::Model& m, const quorin_model::Chart& chart);
// Recomputes every tab's render model (or `chart`'s without tabs); the active one becomes
// `render` and its error text `error`.
void recompute_chart(model::Model& m);
// The astronomy state and the star list are stale: the update's tail starts new requests.
void stale(model::Model& m);
// Switches an overlay off (its first occurrence) or on (appended), then recomputes.
void apply_overlay(model::Model& m, model::OverlayKind kind);
// 1 coordinate labels, 2 3D dial, 3 ascensional cross, 4 ascensional radix (recomputes), any
// other the minor aspects (recomputes).
void toggle_wheel(model::Model& m, std::uint8_t which);
// Writes the UI-state file from the model.
void save_ui(const model::Model& m);
// Prints the sheet: its view is built here, the rest runs on a worker, and the update after it
// finishes reports it (`report_prints`).
void do_imprimir(model::Model& m, const glimra_ui::Handle<model::Msg>& handle);
// Whether a finished print waits to be reported.
bool prints_pending(const model::Model& m);
// Puts the prints finished since the last update on the status line, or their error.
void report_prints(model::Model& m);

}  // namespace quorin_app_glimra::chart_ops
