#pragma once
// The application's single message type. Its variants keep the fixed numbers 0 to 94 (other parts
// of the program refer to messages by number); each variant struct carries its number, and the
// table below maps numbers to names and back.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "glimra_entrada/key.hpp"
#include "glimra_widget_rag_sidebar/state.hpp"
#include "glimra_widget_text_input/state.hpp"
#include "quorin_app_glimra/model/enums.hpp"
#include "quorin_app_glimra/model/orient.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"
#include "vuxo_config/config.hpp"

namespace quorin_app_glimra::astroview {
struct AstroState;  // the astronomy state of the chart's place and moment (astronomy panels)
}
namespace quorin_app_glimra::estrellas_catalogo {
struct VisibleStar;  // one catalogue star above the horizon (star-catalogue access)
}

namespace quorin_app_glimra::model {

inline constexpr std::size_t kMsgCount = 95;

// The variants' names, indexed by number.
inline constexpr std::array<std::string_view, kMsgCount> kMsgNames{
    "ConfigChanged",
    "ActivateTab",
    "CloseTab",
    "ToggleTileMode",
    "SphereDrag",
    "SphereReset",
    "SphereOrient",
    "Pan",
    "Zoom",
    "ResetView",
    "DialRotate",
    "ZoomAt",
    "ToggleSkyNadir",
    "WindowResized",
    "ToolsScroll",
    "ToggleNav",
    "NavClick",
    "NewChartAt",
    "NewGroup",
    "DeleteSelected",
    "CutSelected",
    "PasteNode",
    "StartRename",
    "RenameKey",
    "RenameInput",
    "CommitRename",
    "CancelRename",
    "ChartFileChanged",
    "PickBody",
    "ToggleOverlay",
    "SetHarmonic",
    "SetHouseSystem",
    "SetTheme",
    "Print",
    "ToggleWheel",
    "Rotate",
    "SetUseNow",
    "ToggleMenu",
    "MenuPick",
    "MenuStep",
    "MenuActivate",
    "MotionTick",
    "CloseMenu",
    "OpenContextMenu",
    "ContextPick",
    "CloseContextMenu",
    "NavContext",
    "NavContextPick",
    "NavScroll",
    "PrintScroll",
    "ImportGroup",
    "ImportChosen",
    "ExportGroup",
    "ExportChosen",
    "HourTick",
    "AnimTick",
    "AddHoy",
    "NudgeTime",
    "ResetNudge",
    "AddRectEvent",
    "AdjustRectEvent",
    "RemoveRectEvent",
    "RunRectify",
    "ApplyRectify",
    "SetDirectionKey",
    "AdjustRectSpan",
    "ComputeTriggers",
    "OpenContactDialog",
    "OpenChartDialog",
    "DialogFocus",
    "DialogClick",
    "DialogInput",
    "DialogKey",
    "DialogPickCity",
    "DialogPickContact",
    "DialogSetKind",
    "DialogToggleKinds",
    "DialogToggleCalendar",
    "DialogCalendarPick",
    "DialogCalendarView",
    "DialogTimeStep",
    "DialogConfirm",
    "DialogClose",
    "Nothing",
    "ResizeLeftDock",
    "ResizeRightDock",
    "SaveUi",
    "TogglePanel",
    "DockRailClick",
    "DockMove",
    "Sidebar",
    "ActivateTool",
    "SetChartView",
    "AstroReady",
    "StarsReady",
};

// The name of a message number, empty beyond 94.
constexpr std::string_view msg_name(std::size_t number) {
  return number < kMsgNames.size() ? kMsgNames[number] : std::string_view();
}
// The number of a message name, none for an unknown name.
constexpr std::optional<std::uint8_t> msg_number(std::string_view name) {
  for (std::size_t i = 0; i < kMsgNames.size(); ++i)
    if (kMsgNames[i] == name) return static_cast<std::uint8_t>(i);
  return std::nullopt;
}

namespace msg {

struct ConfigChanged {
  static constexpr std::uint8_t kNumber = 0;
  vuxo_config::VuxoConfig config;
};
struct ActivateTab {
  static constexpr std::uint8_t kNumber = 1;
  std::uint64_t index = 0;
};
struct CloseTab {
  static constexpr std::uint8_t kNumber = 2;
  std::uint64_t index = 0;
};
struct ToggleTileMode {
  static constexpr std::uint8_t kNumber = 3;
};
struct SphereDrag {
  static constexpr std::uint8_t kNumber = 4;
  float dx = 0.0f;
  float dy = 0.0f;
};
struct SphereReset {
  static constexpr std::uint8_t kNumber = 5;
};
struct SphereOrient {
  static constexpr std::uint8_t kNumber = 6;
  Quat orient;
};
struct Pan {
  static constexpr std::uint8_t kNumber = 7;
  float dx = 0.0f;
  float dy = 0.0f;
};
struct Zoom {
  static constexpr std::uint8_t kNumber = 8;
  float factor = 1.0f;
};
struct ResetView {
  static constexpr std::uint8_t kNumber = 9;
};
struct DialRotate {
  static constexpr std::uint8_t kNumber = 10;
  float delta = 0.0f;
};
struct ZoomAt {
  static constexpr std::uint8_t kNumber = 11;
  float zoom = 1.0f;
  float pan_x = 0.0f;
  float pan_y = 0.0f;
};
struct ToggleSkyNadir {
  static constexpr std::uint8_t kNumber = 12;
};
struct WindowResized {
  static constexpr std::uint8_t kNumber = 13;
  float width = 0.0f;
  float height = 0.0f;
};
struct ToolsScroll {
  static constexpr std::uint8_t kNumber = 14;
  float dy = 0.0f;
};
struct ToggleNav {
  static constexpr std::uint8_t kNumber = 15;
  std::string key;
};
struct NavClick {
  static constexpr std::uint8_t kNumber = 16;
  std::string key;
};
struct NewChartAt {
  static constexpr std::uint8_t kNumber = 17;
  std::string key;
};
struct NewGroup {
  static constexpr std::uint8_t kNumber = 18;
};
struct DeleteSelected {
  static constexpr std::uint8_t kNumber = 19;
};
struct CutSelected {
  static constexpr std::uint8_t kNumber = 20;
};
struct PasteNode {
  static constexpr std::uint8_t kNumber = 21;
};
struct StartRename {
  static constexpr std::uint8_t kNumber = 22;
};
struct RenameKey {
  static constexpr std::uint8_t kNumber = 23;
  glimra_entrada::KeyEvent key;
};
struct RenameInput {
  static constexpr std::uint8_t kNumber = 24;
  glimra_widget_text_input::TextInputEvent event;
};
struct CommitRename {
  static constexpr std::uint8_t kNumber = 25;
};
struct CancelRename {
  static constexpr std::uint8_t kNumber = 26;
};
struct ChartFileChanged {
  static constexpr std::uint8_t kNumber = 27;
};
struct PickBody {
  static constexpr std::uint8_t kNumber = 28;
  std::optional<std::string> key;
};
struct ToggleOverlay {
  static constexpr std::uint8_t kNumber = 29;
  OverlayKind overlay = OverlayKind::Transit;
};
struct SetHarmonic {
  static constexpr std::uint8_t kNumber = 30;
  std::int32_t harmonic = 1;
};
struct SetHouseSystem {
  static constexpr std::uint8_t kNumber = 31;
  std::uint64_t index = 0;
};
struct SetTheme {
  static constexpr std::uint8_t kNumber = 32;
  std::uint64_t theme = 0;  // 1 light, 2 print, anything else dark
};
struct Print {
  static constexpr std::uint8_t kNumber = 33;
};
struct ToggleWheel {
  static constexpr std::uint8_t kNumber = 34;
  std::uint8_t which = 0;
};
struct Rotate {
  static constexpr std::uint8_t kNumber = 35;
  float delta = 0.0f;
};
struct SetUseNow {
  static constexpr std::uint8_t kNumber = 36;
  bool value = false;
};
struct ToggleMenu {
  static constexpr std::uint8_t kNumber = 37;
  MenuKind menu = MenuKind::Archivo;
};
struct MenuPick {
  static constexpr std::uint8_t kNumber = 38;
  std::uint64_t index = 0;
  MenuKind menu = MenuKind::Archivo;
};
struct MenuStep {
  static constexpr std::uint8_t kNumber = 39;
  std::int32_t step = 0;
};
struct MenuActivate {
  static constexpr std::uint8_t kNumber = 40;
};
struct MotionTick {
  static constexpr std::uint8_t kNumber = 41;
};
struct CloseMenu {
  static constexpr std::uint8_t kNumber = 42;
};
struct OpenContextMenu {
  static constexpr std::uint8_t kNumber = 43;
  float x = 0.0f;
  float y = 0.0f;
};
struct ContextPick {
  static constexpr std::uint8_t kNumber = 44;
  std::uint64_t index = 0;
};
struct CloseContextMenu {
  static constexpr std::uint8_t kNumber = 45;
};
struct NavContext {
  static constexpr std::uint8_t kNumber = 46;
  std::string key;
};
struct NavContextPick {
  static constexpr std::uint8_t kNumber = 47;
  std::uint64_t index = 0;
};
struct NavScroll {
  static constexpr std::uint8_t kNumber = 48;
  float dy = 0.0f;
};
struct PrintScroll {
  static constexpr std::uint8_t kNumber = 49;
  float dy = 0.0f;
};
struct ImportGroup {
  static constexpr std::uint8_t kNumber = 50;
};
struct ImportChosen {
  static constexpr std::uint8_t kNumber = 51;
  std::optional<std::filesystem::path> path;
};
struct ExportGroup {
  static constexpr std::uint8_t kNumber = 52;
};
struct ExportChosen {
  static constexpr std::uint8_t kNumber = 53;
  std::optional<std::filesystem::path> path;
};
struct HourTick {
  static constexpr std::uint8_t kNumber = 54;
};
struct AnimTick {
  static constexpr std::uint8_t kNumber = 55;
};
struct AddHoy {
  static constexpr std::uint8_t kNumber = 56;
};
struct NudgeTime {
  static constexpr std::uint8_t kNumber = 57;
  std::int64_t minutes = 0;
};
struct ResetNudge {
  static constexpr std::uint8_t kNumber = 58;
};
struct AddRectEvent {
  static constexpr std::uint8_t kNumber = 59;
};
struct AdjustRectEvent {
  static constexpr std::uint8_t kNumber = 60;
  std::uint64_t index = 0;
  double delta = 0.0;
};
struct RemoveRectEvent {
  static constexpr std::uint8_t kNumber = 61;
  std::uint64_t index = 0;
};
struct RunRectify {
  static constexpr std::uint8_t kNumber = 62;
};
struct ApplyRectify {
  static constexpr std::uint8_t kNumber = 63;
};
struct SetDirectionKey {
  static constexpr std::uint8_t kNumber = 64;
  bool value = false;
};
struct AdjustRectSpan {
  static constexpr std::uint8_t kNumber = 65;
  double delta = 0.0;
};
struct ComputeTriggers {
  static constexpr std::uint8_t kNumber = 66;
};
struct OpenContactDialog {
  static constexpr std::uint8_t kNumber = 67;
};
struct OpenChartDialog {
  static constexpr std::uint8_t kNumber = 68;
};
struct DialogFocus {
  static constexpr std::uint8_t kNumber = 69;
  std::uint8_t slot = 0;
};
struct DialogClick {
  static constexpr std::uint8_t kNumber = 70;
  float x = 0.0f;
  std::uint8_t slot = 0;
};
struct DialogInput {
  static constexpr std::uint8_t kNumber = 71;
  glimra_widget_text_input::TextInputEvent event;
  std::uint8_t slot = 0;
};
struct DialogKey {
  static constexpr std::uint8_t kNumber = 72;
  glimra_entrada::KeyEvent key;
};
struct DialogPickCity {
  static constexpr std::uint8_t kNumber = 73;
  std::uint64_t index = 0;
};
struct DialogPickContact {
  static constexpr std::uint8_t kNumber = 74;
  quorin_model::ContactId contact;
};
struct DialogSetKind {
  static constexpr std::uint8_t kNumber = 75;
  quorin_model::ChartKind kind = quorin_model::ChartKind::Natal;
};
struct DialogToggleKinds {
  static constexpr std::uint8_t kNumber = 76;
};
struct DialogToggleCalendar {
  static constexpr std::uint8_t kNumber = 77;
};
struct DialogCalendarPick {
  static constexpr std::uint8_t kNumber = 78;
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::uint32_t day = 0;
};
struct DialogCalendarView {
  static constexpr std::uint8_t kNumber = 79;
  std::int32_t year = 0;
  std::uint32_t month = 0;
};
struct DialogTimeStep {
  static constexpr std::uint8_t kNumber = 80;
  std::int32_t delta = 0;
  std::uint8_t unit = 0;
};
struct DialogConfirm {
  static constexpr std::uint8_t kNumber = 81;
};
struct DialogClose {
  static constexpr std::uint8_t kNumber = 82;
};
struct Nothing {
  static constexpr std::uint8_t kNumber = 83;
};
struct ResizeLeftDock {
  static constexpr std::uint8_t kNumber = 84;
  float dx = 0.0f;
};
struct ResizeRightDock {
  static constexpr std::uint8_t kNumber = 85;
  float dx = 0.0f;
};
struct SaveUi {
  static constexpr std::uint8_t kNumber = 86;
};
struct TogglePanel {
  static constexpr std::uint8_t kNumber = 87;
  ToolPanel panel = ToolPanel::Carta;
};
struct DockRailClick {
  static constexpr std::uint8_t kNumber = 88;
  std::uint8_t side = 0;
  DockItem item = DockItem::Arbol;
};
struct DockMove {
  static constexpr std::uint8_t kNumber = 89;
  std::uint64_t item = 0;
  std::uint8_t side = 0;
};
// A dock sidebar's own message for side 0 (left) or 1 (right).
struct Sidebar {
  static constexpr std::uint8_t kNumber = 90;
  glimra_widget_rag_sidebar::RagSidebarMsg msg;
  std::uint8_t side = 0;
};
struct ActivateTool {
  static constexpr std::uint8_t kNumber = 91;
  std::int32_t item = 0;
};
struct SetChartView {
  static constexpr std::uint8_t kNumber = 92;
  ChartView view = ChartView::Estandar;
};
struct AstroReady {
  static constexpr std::uint8_t kNumber = 93;
  std::shared_ptr<const astroview::AstroState> state;
  std::uint64_t generation = 0;
};
struct StarsReady {
  static constexpr std::uint8_t kNumber = 94;
  std::shared_ptr<const std::vector<estrellas_catalogo::VisibleStar>> stars;
  std::uint64_t generation = 0;
};

}  // namespace msg

// A message is a value: the sender gives it away and `update` consumes it. Copying is the deep
// copy the runtime makes each time a node's message fires; the two background results are shared
// (their owner count rises by one), not copied.
class Msg {
 public:
  using Variant = std::variant<
      msg::ConfigChanged, msg::ActivateTab, msg::CloseTab, msg::ToggleTileMode, msg::SphereDrag, msg::SphereReset,
      msg::SphereOrient, msg::Pan, msg::Zoom, msg::ResetView, msg::DialRotate, msg::ZoomAt, msg::ToggleSkyNadir,
      msg::WindowResized, msg::ToolsScroll, msg::ToggleNav, msg::NavClick, msg::NewChartAt, msg::NewGroup,
      msg::DeleteSelected, msg::CutSelected, msg::PasteNode, msg::StartRename, msg::RenameKey, msg::RenameInput,
      msg::CommitRename, msg::CancelRename, msg::ChartFileChanged, msg::PickBody, msg::ToggleOverlay, msg::SetHarmonic,
      msg::SetHouseSystem, msg::SetTheme, msg::Print, msg::ToggleWheel, msg::Rotate, msg::SetUseNow, msg::ToggleMenu,
      msg::MenuPick, msg::MenuStep, msg::MenuActivate, msg::MotionTick, msg::CloseMenu, msg::OpenContextMenu,
      msg::ContextPick, msg::CloseContextMenu, msg::NavContext, msg::NavContextPick, msg::NavScroll, msg::PrintScroll,
      msg::ImportGroup, msg::ImportChosen, msg::ExportGroup, msg::ExportChosen, msg::HourTick, msg::AnimTick,
      msg::AddHoy, msg::NudgeTime, msg::ResetNudge, msg::AddRectEvent, msg::AdjustRectEvent, msg::RemoveRectEvent,
      msg::RunRectify, msg::ApplyRectify, msg::SetDirectionKey, msg::AdjustRectSpan, msg::ComputeTriggers,
      msg::OpenContactDialog, msg::OpenChartDialog, msg::DialogFocus, msg::DialogClick, msg::DialogInput,
      msg::DialogKey, msg::DialogPickCity, msg::DialogPickContact, msg::DialogSetKind, msg::DialogToggleKinds,
      msg::DialogToggleCalendar, msg::DialogCalendarPick, msg::DialogCalendarView, msg::DialogTimeStep,
      msg::DialogConfirm, msg::DialogClose, msg::Nothing, msg::ResizeLeftDock, msg::ResizeRightDock, msg::SaveUi,
      msg::TogglePanel, msg::DockRailClick, msg::DockMove, msg::Sidebar, msg::ActivateTool, msg::SetChartView, msg::AstroReady,
      msg::StarsReady>;

  template <class T>
  requires(!std::is_same_v<std::remove_cvref_t<T>, Msg> && std::is_constructible_v<Variant, T&&>) Msg(T&& payload)
      : v_(std::forward<T>(payload)) {}

  Msg clone() const { return *this; }

  // The variant's fixed number (0 to 94) and name.
  std::uint8_t number() const;
  std::string_view name() const;

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&v_);
  }
  const Variant& variant() const { return v_; }
  Variant& variant() { return v_; }

 private:
  Variant v_;
};

}  // namespace quorin_app_glimra::model
