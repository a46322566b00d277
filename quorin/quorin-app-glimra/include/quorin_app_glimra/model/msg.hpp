/*
 * A closed set of messages built as a hand-made tagged union. The X-macro list is expanded four
 * times: into the payload structs, into the size and alignment of the shared storage, into Msg's
 * converting constructors, and into the cases of `visit`. A sender builds a payload struct and
 * converts it to Msg, which keeps the struct's number in `number_` and the struct itself in place
 * in `storage_`. Receivers test the tag with `is`, reach the payload with `get_if`, or hand it to
 * a callable with `visit`. The name table is separate from the list, and only the index ties a
 * name to a number, so both must keep the same order.
 */
#pragma once
// The application's single message type. Its variants keep the fixed numbers 0 to 94 (other parts
// of the program refer to messages by number). One list below yields each message's struct, its
// number and its name; the name table maps numbers to names and back, and msg.cpp checks the list
// against it. Msg's copy, move and destruction are compiled once, in msg.cpp, not in every file
// that passes a message on.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
// Only declared here, so a message can carry a shared_ptr to it without this header needing its
// definition. A shared_ptr to an incomplete type can be copied and destroyed, because the deleter
// is fixed where the pointer was first made.
struct AstroState;  // the astronomy state of the chart's place and moment (astronomy panels)
}
namespace quorin_app_glimra::estrellas_catalogo {
// Declared only, like AstroState; the `VisibleStars` alias names a vector of it, and messages
// reach that vector only through a shared_ptr.
struct VisibleStar;  // one catalogue star above the horizon (star-catalogue access)
}
namespace quorin_app_glimra::model {
using VisibleStars = std::vector<estrellas_catalogo::VisibleStar>;
}

// Every message, in its fixed order: number, name, then the payload fields of its struct.
// A new message is one line here (with its name in the table below) and one handler.
// `Sidebar` carries a dock sidebar's own message for side 0 (left) or 1 (right).
#define QUORIN_APP_MESSAGES(X)                                                                         \
  X(0, ConfigChanged, vuxo_config::VuxoConfig config;)                                                 \
  X(1, ActivateTab, std::uint64_t index = 0;)                                                          \
  X(2, CloseTab, std::uint64_t index = 0;)                                                             \
  X(3, ToggleTileMode)                                                                                 \
  X(4, SphereDrag, float dx = 0.0f; float dy = 0.0f;)                                                  \
  X(5, SphereReset)                                                                                    \
  X(6, SphereOrient, Quat orient;)                                                                     \
  X(7, Pan, float dx = 0.0f; float dy = 0.0f;)                                                         \
  X(8, Zoom, float factor = 1.0f;)                                                                     \
  X(9, ResetView)                                                                                      \
  X(10, DialRotate, float delta = 0.0f;)                                                               \
  X(11, ZoomAt, float zoom = 1.0f; float pan_x = 0.0f; float pan_y = 0.0f;)                            \
  X(12, ToggleSkyNadir)                                                                                \
  X(13, WindowResized, float width = 0.0f; float height = 0.0f;)                                       \
  X(14, ToolsScroll, float dy = 0.0f;)                                                                 \
  X(15, ToggleNav, std::string key;)                                                                   \
  X(16, NavClick, std::string key;)                                                                    \
  X(17, NewChartAt, std::string key;)                                                                  \
  X(18, NewGroup)                                                                                      \
  X(19, DeleteSelected)                                                                                \
  X(20, CutSelected)                                                                                   \
  X(21, PasteNode)                                                                                     \
  X(22, StartRename)                                                                                   \
  X(23, RenameKey, glimra_entrada::KeyEvent key;)                                                      \
  X(24, RenameInput, glimra_widget_text_input::TextInputEvent event;)                                  \
  X(25, CommitRename)                                                                                  \
  X(26, CancelRename)                                                                                  \
  X(27, ChartFileChanged)                                                                              \
  X(28, PickBody, std::optional<std::string> key;)                                                     \
  X(29, ToggleOverlay, OverlayKind overlay = OverlayKind::Transit;)                                    \
  X(30, SetHarmonic, std::int32_t harmonic = 1;)                                                       \
  X(31, SetHouseSystem, std::uint64_t index = 0;)                                                      \
  X(32, SetTheme, std::uint64_t theme = 0; /* 1 light, 2 print, anything else dark */)                 \
  X(33, Print)                                                                                         \
  X(34, ToggleWheel, std::uint8_t which = 0;)                                                          \
  X(35, Rotate, float delta = 0.0f;)                                                                   \
  X(36, SetUseNow, bool value = false;)                                                                \
  X(37, ToggleMenu, MenuKind menu = MenuKind::Archivo;)                                                \
  X(38, MenuPick, std::uint64_t index = 0; MenuKind menu = MenuKind::Archivo;)                         \
  X(39, MenuStep, std::int32_t step = 0;)                                                              \
  X(40, MenuActivate)                                                                                  \
  X(41, MotionTick)                                                                                    \
  X(42, CloseMenu)                                                                                     \
  X(43, OpenContextMenu, float x = 0.0f; float y = 0.0f;)                                              \
  X(44, ContextPick, std::uint64_t index = 0;)                                                         \
  X(45, CloseContextMenu)                                                                              \
  X(46, NavContext, std::string key;)                                                                  \
  X(47, NavContextPick, std::uint64_t index = 0;)                                                      \
  X(48, NavScroll, float dy = 0.0f;)                                                                   \
  X(49, PrintScroll, float dy = 0.0f; float dx = 0.0f;)                                                \
  X(50, ImportGroup)                                                                                   \
  X(51, ImportChosen, std::optional<std::filesystem::path> path;)                                      \
  X(52, ExportGroup)                                                                                   \
  X(53, ExportChosen, std::optional<std::filesystem::path> path;)                                      \
  X(54, HourTick)                                                                                      \
  X(55, AnimTick)                                                                                      \
  X(56, AddHoy)                                                                                        \
  X(57, NudgeTime, std::int64_t minutes = 0;)                                                          \
  X(58, ResetNudge)                                                                                    \
  X(59, AddRectEvent)                                                                                  \
  X(60, AdjustRectEvent, std::uint64_t index = 0; double delta = 0.0;)                                 \
  X(61, RemoveRectEvent, std::uint64_t index = 0;)                                                     \
  X(62, RunRectify)                                                                                    \
  X(63, ApplyRectify)                                                                                  \
  X(64, SetDirectionKey, bool value = false;)                                                          \
  X(65, AdjustRectSpan, double delta = 0.0;)                                                           \
  X(66, ComputeTriggers)                                                                               \
  X(67, OpenContactDialog)                                                                             \
  X(68, OpenChartDialog)                                                                               \
  X(69, DialogFocus, std::uint8_t slot = 0;)                                                           \
  X(70, DialogClick, float x = 0.0f; std::uint8_t slot = 0;)                                           \
  X(71, DialogInput, glimra_widget_text_input::TextInputEvent event; std::uint8_t slot = 0;)           \
  X(72, DialogKey, glimra_entrada::KeyEvent key;)                                                      \
  X(73, DialogPickCity, std::uint64_t index = 0;)                                                      \
  X(74, DialogPickContact, quorin_model::ContactId contact;)                                           \
  X(75, DialogSetKind, quorin_model::ChartKind kind = quorin_model::ChartKind::Natal;)                 \
  X(76, DialogToggleKinds)                                                                             \
  X(77, DialogToggleCalendar)                                                                          \
  X(78, DialogCalendarPick, std::int32_t year = 0; std::uint32_t month = 0; std::uint32_t day = 0;)    \
  X(79, DialogCalendarView, std::int32_t year = 0; std::uint32_t month = 0;)                           \
  X(80, DialogTimeStep, std::int32_t delta = 0; std::uint8_t unit = 0;)                                \
  X(81, DialogConfirm)                                                                                 \
  X(82, DialogClose)                                                                                   \
  X(83, Nothing)                                                                                       \
  X(84, ResizeLeftDock, float dx = 0.0f;)                                                              \
  X(85, ResizeRightDock, float dx = 0.0f;)                                                             \
  X(86, SaveUi)                                                                                        \
  X(87, TogglePanel, ToolPanel panel = ToolPanel::Carta;)                                              \
  X(88, DockRailClick, std::uint8_t side = 0; DockItem item = DockItem::Arbol;)                        \
  X(89, DockMove, std::uint64_t item = 0; std::uint8_t side = 0;)                                      \
  X(90, Sidebar, glimra_widget_rag_sidebar::RagSidebarMsg msg; std::uint8_t side = 0;)                 \
  X(91, ActivateTool, std::int32_t item = 0;)                                                          \
  X(92, SetChartView, ChartView view = ChartView::Estandar;)                                           \
  X(93, AstroReady, std::shared_ptr<const astroview::AstroState> state; std::uint64_t generation = 0;) \
  X(94, StarsReady, std::shared_ptr<const VisibleStars> stars; std::uint64_t generation = 0;)

namespace quorin_app_glimra::model {

// Must equal the number of entries in the list, numbered 0 to 94. The name array is sized by it: a
// table with more names than this fails to compile, while one with fewer leaves its tail as empty
// names.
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
  // Any number past the table, such as 95 or 255, gets an empty view rather than an out-of-range
  // read.
  return number < kMsgNames.size() ? kMsgNames[number] : std::string_view();
}
// The number of a message name, none for an unknown name.
constexpr std::optional<std::uint8_t> msg_number(std::string_view name) {
  // A linear search over the 95 entries that returns the first exact, case-sensitive match. Every
  // index is below 95, so the cast to uint8_t cannot truncate; for example, "Zoom" yields 8.
  for (std::size_t i = 0; i < kMsgNames.size(); ++i)
    if (kMsgNames[i] == name) return static_cast<std::uint8_t>(i);
  // Reached for any name that matches no entry exactly, including one that differs only in case.
  return std::nullopt;
}

namespace msg {

// Each list entry becomes one struct in `msg`, holding its fixed number and, through
// `__VA_ARGS__`, its field declarations with their defaults. For example, entry 4 gives `struct
// SphereDrag { kNumber = 4; float dx = 0.0f; float dy = 0.0f; };`. An entry with no fields, such
// as `SaveUi`, gives an empty struct that holds only `kNumber`.
#define QUORIN_APP_MSG_STRUCT(number, name, ...)    \
  struct name {                                     \
    static constexpr std::uint8_t kNumber = number; \
    __VA_ARGS__                                     \
  };
// Expands to all 95 payload structs, in list order.
QUORIN_APP_MESSAGES(QUORIN_APP_MSG_STRUCT)
#undef QUORIN_APP_MSG_STRUCT

}  // namespace msg

// The largest payload's size and alignment: the message's own storage.
#define QUORIN_APP_MSG_SIZE(number, name, ...) sizeof(msg::name),
#define QUORIN_APP_MSG_ALIGN(number, name, ...) alignof(msg::name),
// Each expansion ends with a comma, and a braced list accepts a trailing one, so `std::max`
// receives all 95 values. The result is the size (and, below, the alignment) of the largest
// payload, computed at compile time.
inline constexpr std::size_t kMsgStorageSize = std::max({QUORIN_APP_MESSAGES(QUORIN_APP_MSG_SIZE)});
inline constexpr std::size_t kMsgStorageAlign = std::max({QUORIN_APP_MESSAGES(QUORIN_APP_MSG_ALIGN)});
#undef QUORIN_APP_MSG_SIZE
#undef QUORIN_APP_MSG_ALIGN

// A message is a value: the sender gives it away and `update` consumes it. Copying is the deep
// copy the runtime makes each time a node's message fires; the two background results are shared
// (their owner count rises by one), not copied. It is a tagged union of the list's structs, the
// tag being the message's number; copying, moving and destroying it are one switch each, in
// msg.cpp.
class Msg {
 public:
// One non-explicit constructor per payload. A payload struct therefore converts implicitly
// wherever a Msg is expected, and the new message takes that struct's number as its tag.
#define QUORIN_APP_MSG_CONSTRUCTOR(number, name, ...) Msg(msg::name payload);
  // Expands to 95 constructor declarations, one for each payload type.
  QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CONSTRUCTOR)
#undef QUORIN_APP_MSG_CONSTRUCTOR

  Msg(const Msg& other);
  // noexcept lets standard containers of Msg move their elements, rather than copy them, when they
  // reallocate.
  Msg(Msg&& other) noexcept;
  // Replaces this message's payload with a deep copy of the other's. The tag may change to a
  // different message number.
  Msg& operator=(const Msg& other);
  // Also noexcept, so assigning a moved message in a container or a queue cannot throw.
  Msg& operator=(Msg&& other) noexcept;
  // Ends the lifetime of whichever payload the tag names; the tag decides which struct's
  // destructor runs.
  ~Msg();

  // An explicit deep copy through the copy constructor. It is meant for places where a copy should
  // be visible at the call site rather than implicit.
  Msg clone() const { return *this; }

  // The message's fixed number (0 to 94) and name.
  std::uint8_t number() const { return number_; }
  // For every constructed message this is a non-empty name, since the tag is always one of 0 to
  // 94.
  std::string_view name() const { return msg_name(number_); }

  // T must be one of the `msg` structs, since only they carry `kNumber`.
  template <class T>
  bool is() const {
    // Compares only the tag. Two different payload types can never match, because their numbers
    // are distinct by construction of the list.
    return number_ == T::kNumber;
  }
  template <class T>
  const T* get_if() const {
    // The payload lives inside the byte array, so the pointer is made by reinterpreting the
    // storage, and std::launder turns it into one that may be used to reach the object living
    // there. On a tag mismatch the result is null, never a view of the wrong struct.
    return is<T>() ? std::launder(reinterpret_cast<const T*>(storage_)) : nullptr;
  }
  // The mutable overload lets a handler change the payload or move fields out of it. A moved-from
  // payload is still destroyed normally with the message.
  template <class T>
  T* get_if() {
    return is<T>() ? std::launder(reinterpret_cast<T*>(storage_)) : nullptr;
  }

  // Calls f with the payload as its own struct, which f may change or move from.
  template <class F>
  void visit(F&& f) {
    // The tag picks the one case whose struct the storage holds, so `f` must be callable with
    // every payload type.
    switch (number_) {
// Inside a case the tag matches by construction, so `get_if` cannot return null there and the
// dereference is valid.
#define QUORIN_APP_MSG_CASE(number, name, ...) \
  case number: f(*get_if<msg::name>()); return;
      // Expands to 95 cases, numbered exactly as in the list.
      QUORIN_APP_MESSAGES(QUORIN_APP_MSG_CASE)
#undef QUORIN_APP_MSG_CASE
      default: return;  // every number in range is a case above
    }
  }

 private:
  void destroy() noexcept;
  void construct_from(const Msg& other);
  void construct_from(Msg&& other) noexcept;

  // The tag, 0 to 94, saying which payload struct `storage_` currently holds. Every accessor
  // trusts it, so it must change only together with the payload.
  std::uint8_t number_;
  // Sized for the largest payload and aligned for the strictest, so any payload fits in place and
  // Msg needs no allocation of its own. Members such as strings may still allocate.
  alignas(kMsgStorageAlign) std::byte storage_[kMsgStorageSize];
};

}  // namespace quorin_app_glimra::model
