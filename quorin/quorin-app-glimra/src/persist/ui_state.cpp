/*
 * Saves and restores the window's UI state as JSON in the config folder. UiState sits between the
 * file and the Model: ui_state copies the Model out, ui_state_json writes it, read_ui_state parses
 * it, and apply_ui_state puts it back, rebuilding the fields that are derived rather than stored.
 * An unreadable or missing file yields the defaults, and a file that fails to parse is moved
 * aside.
 */
#include "quorin_app_glimra/persist/ui_state.hpp"

#include <array>

#include "base/json_record.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "vuxo_config/layers.hpp"

namespace quorin_app_glimra::persist {

namespace json = base::json;
using base::json::put;
using namespace quorin_app_glimra::model;

namespace {

// A spec's position is the case number in read_value's switch. A new field needs a spec, a case, a
// key in ui_state_json, and copies in apply_ui_state and ui_state.
constexpr std::array<json::FieldSpec, 16> kFields{{
    {"overlays", false},
    {"harmonic", false},
    {"cfg", false},
    {"nav_w", false},
    {"tools_w", false},
    {"nav_open", false},
    {"tools_open", false},
    {"chart_view", false},
    {"tool_cat", false},
    {"expanded_panels", false},
    {"tile_mode", false},
    {"dock_left", false},
    {"dock_right", false},
    {"sphere_yaw", false},
    {"sphere_pitch", false},
    {"sky_nadir", false},
}};

// s starts from UiState's defaults, and the reader overwrites only the fields it fills.
std::expected<UiState, json::Error> read_value(const json::Value& v) {
  UiState s;
  auto r = json::StructReader("UiState", kFields).read(v, [&](std::size_t i, const json::Value& f) {
    switch (i) {
      case 0: return put(s.overlays, json::read_vec(f, read_enum<OverlayKind>));
      case 1: return put(s.harmonic, json::read_integer<std::uint32_t>(f));
      case 2: return put(s.cfg, read_quorin_config(f));
      case 3: return put(s.nav_w, read_f32_field(f));
      case 4: return put(s.tools_w, read_f32_field(f));
      case 5: return put(s.nav_open, json::read_bool(f));
      case 6: return put(s.tools_open, json::read_bool(f));
      case 7: return put(s.chart_view, read_enum<ChartView>(f));
      case 8: return put(s.tool_cat, read_enum<ToolCat>(f));
      case 9: return put(s.expanded_panels, json::read_vec(f, read_enum<ToolPanel>));
      case 10: return put(s.tile_mode, json::read_bool(f));
      case 11: return put(s.dock_left, json::read_vec(f, read_enum<DockItem>));
      case 12: return put(s.dock_right, json::read_vec(f, read_enum<DockItem>));
      case 13: return put(s.sphere_yaw, read_f32_field(f));
      case 14: return put(s.sphere_pitch, read_f32_field(f));
      // Index 15, sky_nadir.
      default: return put(s.sky_nadir, json::read_bool(f));
    }
  });
  if (!r) return std::unexpected(std::move(r).error());
  return s;
}

// Enums are stored by name, not by number, and read back with read_enum.
template <class E>
void write_names(json::Writer& w, const std::vector<E>& items) {
  w.begin_array();
  for (E e : items) w.string(stored_name(e));
  w.end_array();
}

}  // namespace

std::expected<UiState, json::Error> read_ui_state(std::string_view text) { return json::read_text(text, read_value); }

std::string ui_state_json(const UiState& s) {
  // d holds UiState's default values, which are passed to write_f32 with each float.
  const UiState d;
  json::Writer w(2);
  w.begin_object();
  w.key("overlays");
  write_names(w, s.overlays);
  w.key("harmonic");
  w.integer(s.harmonic);
  w.key("cfg");
  write_json(w, s.cfg);
  w.key("nav_w");
  write_f32(w, s.nav_w, d.nav_w);
  w.key("tools_w");
  write_f32(w, s.tools_w, d.tools_w);
  w.key("nav_open");
  w.boolean(s.nav_open);
  w.key("tools_open");
  w.boolean(s.tools_open);
  w.key("chart_view");
  w.string(stored_name(s.chart_view));
  w.key("tool_cat");
  w.string(stored_name(s.tool_cat));
  w.key("expanded_panels");
  write_names(w, s.expanded_panels);
  w.key("tile_mode");
  w.boolean(s.tile_mode);
  w.key("dock_left");
  write_names(w, s.dock_left);
  w.key("dock_right");
  write_names(w, s.dock_right);
  w.key("sphere_yaw");
  write_f32(w, s.sphere_yaw, d.sphere_yaw);
  w.key("sphere_pitch");
  write_f32(w, s.sphere_pitch, d.sphere_pitch);
  w.key("sky_nadir");
  w.boolean(s.sky_nadir);
  w.end_object();
  return w.take();
}

std::optional<std::filesystem::path> ui_state_path() {
  auto dir = vuxo_config::config_dir();
  if (!dir) return std::nullopt;
  return *dir / kUiStateFile;
}

// There is no watcher-seed exception here: any text that fails to parse is moved aside before the
// defaults are returned.
UiState load_ui_state() {
  auto path = ui_state_path();
  if (!path) return {};
  auto text = read_file(*path);
  if (!text) return {};
  auto state = read_ui_state(*text);
  if (state) return std::move(*state);
  log_line("ui-state", "no se pudo parsear " + quoted(*path) + ": " + state.error().display());
  if (auto kept = keep_aside(*path))
    log_line("ui-state", "copia guardada en " + kept->string());
  else
    log_line("ui-state", "no se pudo apartar " + quoted(*path) + ": " + kept.error());
  return {};
}

void save_ui_state(const UiState& s) {
  auto path = ui_state_path();
  if (!path) return;
  // Write errors are logged, not returned, and nothing is written when there is no config folder.
  if (auto r = write_file_atomically(*path, ui_state_json(s)); !r)
    log_line("ui-state", "write fallido " + quoted(*path) + ": " + r.error());
}

// The stored widths also size both sidebars, and the sphere orientation is rebuilt from yaw and
// pitch. Each dock's active item is its first entry, or none if the dock is empty. host_tools
// lists the numeric DockItem values, left dock then right: {Arbol, Principal} and {Sistema} give
// active items Arbol and Sistema, and host_tools {0, 1, 4}.
void apply_ui_state(model::Model& m, const UiState& s) {
  m.overlays = s.overlays;
  m.harmonic = s.harmonic;
  m.cfg = s.cfg;
  m.nav_w = s.nav_w;
  m.tools_w = s.tools_w;
  m.sidebar_left.width = m.nav_w;
  m.sidebar_right.width = m.tools_w;
  m.nav_open = s.nav_open;
  m.tools_open = s.tools_open;
  m.chart_view = s.chart_view;
  m.tool_cat = s.tool_cat;
  m.expanded_panels = s.expanded_panels;
  m.tile_mode = s.tile_mode;
  m.dock_left = s.dock_left;
  m.dock_right = s.dock_right;
  m.sphere_orient = model::yaw_pitch_to_orient(s.sphere_yaw, s.sphere_pitch);
  m.sky_nadir = s.sky_nadir;
  m.dock_left_active = m.dock_left.empty() ? std::nullopt : std::optional(m.dock_left.front());
  m.dock_right_active = m.dock_right.empty() ? std::nullopt : std::optional(m.dock_right.front());
  m.host_tools.clear();
  for (const auto* list : {&m.dock_left, &m.dock_right})
    for (model::DockItem d : *list) m.host_tools.push_back(static_cast<std::uint32_t>(d));
}

// The inverse of apply_ui_state for the stored fields. The active dock items, sidebar widths and
// host_tools are not saved, because apply_ui_state derives them. The orientation is saved as yaw
// and pitch in degrees.
UiState ui_state(const model::Model& m) {
  UiState s;
  s.overlays = m.overlays;
  s.harmonic = m.harmonic;
  s.cfg = m.cfg;
  s.nav_w = m.nav_w;
  s.tools_w = m.tools_w;
  s.nav_open = m.nav_open;
  s.tools_open = m.tools_open;
  s.chart_view = m.chart_view;
  s.tool_cat = m.tool_cat;
  s.expanded_panels = m.expanded_panels;
  s.tile_mode = m.tile_mode;
  s.dock_left = m.dock_left;
  s.dock_right = m.dock_right;
  const model::YawPitch yp = model::orient_to_yaw_pitch(m.sphere_orient);
  s.sphere_yaw = yp.yaw_deg;
  s.sphere_pitch = yp.pitch_deg;
  s.sky_nadir = m.sky_nadir;
  return s;
}

}  // namespace quorin_app_glimra::persist
