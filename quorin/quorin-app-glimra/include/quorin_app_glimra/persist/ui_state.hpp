#pragma once
// The UI-state file "quorin-ui.json" in the shared configuration folder: the window's layout, the
// chart view, the overlays, the docks, the sphere's camera and the settings record.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "quorin_app_glimra/model/config.hpp"
#include "quorin_app_glimra/model/enums.hpp"

namespace quorin_app_glimra::model {
struct Model;
}

namespace quorin_app_glimra::persist {

inline constexpr std::string_view kUiStateFile = "quorin-ui.json";

// Fields in the order of the file's keys, which is also their position in the array form.
struct UiState {
  std::vector<model::OverlayKind> overlays = model::default_overlays();
  std::uint32_t harmonic = 1;
  model::QuorinConfig cfg;
  float nav_w = 232.0f;
  float tools_w = 360.0f;
  bool nav_open = true;
  bool tools_open = true;
  model::ChartView chart_view = model::ChartView::Estandar;
  model::ToolCat tool_cat = model::ToolCat::Principal;
  std::vector<model::ToolPanel> expanded_panels = model::defaults_expanded();
  bool tile_mode = false;
  std::vector<model::DockItem> dock_left = model::default_dock_left();
  std::vector<model::DockItem> dock_right = model::default_dock_right();
  float sphere_yaw = 26.0f;
  float sphere_pitch = -64.0f;
  bool sky_nadir = false;

  friend bool operator==(const UiState&, const UiState&) = default;
};

// One JSON value holding the record (object, or array of the field values in order), nothing but
// white space after it. Every key has a default; keys that name no field are skipped.
std::expected<UiState, base::json::Error> read_ui_state(std::string_view text);
// Pretty-printed with a two-space indent, keys in field order.
std::string ui_state_json(const UiState& s);

// The file's path, none without a configuration folder.
std::optional<std::filesystem::path> ui_state_path();

// Start-up's read. No folder or no readable file: the defaults, silently. A file the reader
// rejects: one "quorin · ui-state: no se pudo parsear …" line, the file renamed aside (so no later
// save overwrites it) with a line saying where, and the defaults.
UiState load_ui_state();
// Replaces the file whole (temporary file and rename); a failure is logged and otherwise ignored.
void save_ui_state(const UiState& s);

// Seeds the model's settings and layout from the record: values as they are, the sphere's
// orientation from its two angles, the docks' active items their first items, and the teeth last
// offered to the host the indices of both docks' items.
void apply_ui_state(model::Model& m, const UiState& s);
// The record the UI-state file is written from (the sphere as yaw and pitch).
UiState ui_state(const model::Model& m);

}  // namespace quorin_app_glimra::persist
