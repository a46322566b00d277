#pragma once
// The application's whole state, owned by the UI thread: the chart on screen and its tabs, the
// library tree's selection, the settings and the dock layout, the chart view, the results of
// background work and the watchers. Start-up builds it; `update` consumes it and returns the next.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/boxed.hpp"
#include "glimra_motion/motion.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_widget_rag_sidebar/state.hpp"
#include "glimra_widget_scroll/scroll.hpp"
#include "glimra_widget_text_input/state.hpp"
#include "quorin_app_glimra/model/config.hpp"
#include "quorin_app_glimra/model/dialog.hpp"
#include "quorin_app_glimra/model/enums.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_app_glimra/model/nav_node.hpp"
#include "quorin_app_glimra/model/orient.hpp"
#include "quorin_engine/rectification.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"

// The resources the model holds but no view reads: declared only, so that the files that draw
// the model do not compile their headers. The files that make or use them include them.
namespace quorin_store {
class Store;
}
namespace vuxo_config {
class ConfigWatcher;
class PathWatcher;
}  // namespace vuxo_config
namespace quorin_corpus {
struct Corpus;
}
namespace sholt_host::client_stub {
class HostClient;
}
namespace glimra_clipboard {
class SystemClipboard;
}
namespace glimra_lottie {
class LottieAsset;
}
namespace quorin_app_glimra::sphere_gpu {
struct SphereSlot;
std::shared_ptr<SphereSlot> slot();
}  // namespace quorin_app_glimra::sphere_gpu

namespace quorin_app_glimra::model {

struct OpenTab {
  quorin_model::Chart chart;
  quorin_render::RenderModel render;
  std::optional<std::string> key;  // library id of the chart, none for a chart outside the library
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where the chart canvas was painted last: written by the canvas's painter and read by the wheel
// handler to zoom about the cursor. The painter closure shares the cell with whatever runs it, so
// the mutex keeps each side independent of the thread the other runs on.
struct CanvasCell {
  std::mutex mutex;
  std::optional<Rect> rect;
  // A pointer drag is moving the canvas: set by its drag handler with each movement, cleared when
  // the drag ends (the runtime draws a frame after that).
  std::atomic<bool> dragging{false};
};

// Prints finished on their worker, waiting for the next update to put them on the status line.
struct PrintsDone {
  std::mutex mutex;
  std::vector<std::expected<std::filesystem::path, std::string>> results;
};

inline glimra_widget_rag_sidebar::RagSidebarState initial_sidebar(float width) {
  glimra_widget_rag_sidebar::RagSidebarState s;
  s.width = width;
  s.fixed = true;
  return s;
}

struct Model {
  // Defined where the declared-only resources are complete.
  Model();
  Model(Model&&) noexcept;
  Model& operator=(Model&&) noexcept;
  ~Model();

  // Chart and tabs.
  quorin_model::Chart chart;
  quorin_render::RenderModel render;
  std::optional<std::string> error;
  std::optional<std::string> status;
  std::optional<std::string> chart_id;
  std::vector<OpenTab> tabs;
  std::size_t active_tab = 0;
  std::int64_t time_offset = 0;  // minutes added by the rectification nudges

  // Library tree.
  std::shared_ptr<quorin_store::Store> store;
  std::optional<std::string> store_error;  // why there is no store: the tree shows it, library actions say it
  std::set<std::string> nav_expanded;
  std::optional<std::string> selected;
  std::optional<std::string> cut_key;
  std::optional<std::string> nav_ctx_key;
  std::optional<std::string> renaming;
  glimra_widget_text_input::TextInputState rename_input;
  std::optional<std::string> hoy_key;
  float nav_scroll = 0.0f;
  std::vector<library::NavNode> nav_nodes;  // in pre-order

  // Dialog.
  std::optional<dialog::Dialog> dialog;                   // none: no dialog open
  glimra_widget_text_input::TextInputState dialog_input;  // the focused dialog field's text
  std::uint8_t dialog_focus = 0;                          // its slot, 0 to 7

  // Settings and layout, seeded from the UI-state file.
  QuorinConfig cfg;
  std::vector<OverlayKind> overlays = default_overlays();
  std::uint32_t harmonic = 1;
  ChartView chart_view = ChartView::Estandar;
  ToolCat tool_cat = ToolCat::Principal;
  std::vector<ToolPanel> expanded_panels = defaults_expanded();
  std::vector<DockItem> dock_left = default_dock_left();
  std::vector<DockItem> dock_right = default_dock_right();
  std::optional<DockItem> dock_left_active = DockItem::Arbol;
  std::optional<DockItem> dock_right_active = DockItem::Principal;
  std::uint8_t dock_focus = 2;  // 0 left, 1 right, 2 none
  std::optional<DockItem> shown_tool;
  float nav_w = 232.0f;
  float tools_w = 360.0f;
  bool nav_open = true;
  bool tools_open = true;
  // The dock sidebars' widget states: the panel reserves its width, the other flags are off.
  glimra_widget_rag_sidebar::RagSidebarState sidebar_left = initial_sidebar(232.0f);
  glimra_widget_rag_sidebar::RagSidebarState sidebar_right = initial_sidebar(360.0f);
  bool tile_mode = false;
  bool sky_nadir = false;
  Quat sphere_orient = yaw_pitch_to_orient(26.0f, -64.0f);
  glimra_theme::Theme theme = glimra_theme::Theme::default_theme();
  // The shared configuration as last loaded: a theme switch takes its variant and accent as start-up does.
  vuxo_config::VuxoConfig shared_config;

  // Chart view.
  std::pair<float, float> pan{0.0f, 0.0f};
  float zoom = 1.0f;
  float dial_rotation = 0.0f;  // degrees in [0, 90)
  std::pair<float, float> window{1200.0f, 860.0f};
  std::optional<std::string> selected_body;
  std::shared_ptr<CanvasCell> canvas_cell = std::make_shared<CanvasCell>();
  // Where the chart area's body (the canvases below the selector) was painted last: the wheel
  // zooms and pans only over it.
  std::shared_ptr<CanvasCell> chart_body = std::make_shared<CanvasCell>();
  // The 3D view's GPU objects, made on its first paint.
  std::shared_ptr<sphere_gpu::SphereSlot> sphere_slot = sphere_gpu::slot();
  float tools_scroll = 0.0f;
  float print_scroll = 0.0f;
  std::shared_ptr<PrintsDone> prints_done = std::make_shared<PrintsDone>();
  // Written on the last paint, read by the next frame and by the scroll messages: the height the
  // tool dock gives its scroll, and the height of each category's panel stack as laid out (the
  // height model only estimates it).
  glimra_widget_scroll::AltoVisible tools_viewport_px;
  std::array<glimra_widget_scroll::AltoVisible, 4> tools_content_px;
  // The print sheet scrolls sideways where the chart area is narrower than the page; the size of
  // its viewport is measured on the last paint like the dock's.
  float print_scroll_x = 0.0f;
  glimra_widget_scroll::TamanoVisible print_area_px;

  // Background results; a result whose generation is not the current one is dropped.
  std::shared_ptr<const astroview::AstroState> astro;
  std::uint64_t astro_gen = 1;
  bool astro_dirty = false;
  std::shared_ptr<const std::vector<estrellas_catalogo::VisibleStar>> stars;
  std::uint64_t stars_gen = 0;
  bool stars_dirty = true;

  // Menus and animation.
  std::optional<MenuKind> open_menu;
  std::size_t menu_hover = std::numeric_limits<std::size_t>::max();  // the largest value: none
  std::optional<std::pair<float, float>> ctx_menu;
  // The menu's opening animation; at start-up one that began a second ago and lasted 1 ms.
  glimra_motion::Tween<std::array<float, 2>> menu_anim{glimra_motion::Clock::now() - std::chrono::seconds(1),
                                                       std::chrono::milliseconds(1)};
  float anim_t = 0.0f;
  base::Boxed<glimra_lottie::LottieAsset> empty_anim;  // the empty-state animation

  // Rectification.
  std::vector<double> rect_events;  // each in 0..120
  double rect_span = 30.0;
  bool rect_flag = true;
  std::optional<quorin_engine::rectify::Rectificacion> rect_result;
  std::vector<quorin_render::RqTrigger> triggers;
  std::vector<quorin_engine::DireccionAgnostica> directions;

  // Watchers and the corpus.
  base::Boxed<vuxo_config::ConfigWatcher> config_watcher;
  base::Boxed<vuxo_config::PathWatcher> chart_watcher;
  base::Boxed<quorin_corpus::Corpus> corpus;  // never empty: the constructor makes an empty one
  bool delegate_sidebar = false;
  base::Boxed<sholt_host::client_stub::HostClient> host;  // set only when the host accepted the docks
  std::vector<std::uint32_t> host_tools;  // dock item indices last offered to the shell host
  // Never empty. Start-up connects it; a model made otherwise (tests) has no connection, so copy
  // and paste stay local.
  base::Boxed<glimra_clipboard::SystemClipboard> clipboard;

  // Removes the key from the unfolded rows when present, else adds it.
  void toggle_nav(const std::string& key);
  // Removes the panel's first occurrence (the rest move up), else appends it.
  void toggle_panel(ToolPanel panel);
  // Side 0 is the left dock, anything else the right: the remembered item while it is still on
  // that side's list, else the side's first item, else none.
  std::optional<DockItem> dock_active(std::uint8_t side) const;
  // Takes every occurrence of the item off both docks, appends it to the target dock, sorts that
  // dock ascending and makes the item its active one; the other dock's active item is left.
  void dock_move(DockItem item, bool to_right);
  // The house system of the active tab's chart (the last tab when the index is past the end),
  // else of `chart`.
  quorin_model::HouseSystem active_house_system() const;
};

}  // namespace quorin_app_glimra::model
