#pragma once
// The dock sidebar's state and messages. The widget keeps nothing of its own: the host owns one
// RagSidebarState per sidebar, the views read it, and every user action comes back as a
// RagSidebarMsg that the host applies with `update` (or intercepts).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace glimra_widget_rag_sidebar {

inline constexpr float kMinWidth = 150.0f;
inline constexpr float kMaxWidth = 680.0f;

struct RagSidebarMsg {
  enum class Kind : std::uint8_t {
    Tooth,
    SetRailOutside,
    SetFixed,
    ToggleFixed,
    SetAutoHide,
    SetTwoStep,
    SetGlass,
    Resize,
    ToggleLayout,
    SetSearchFocus,
    SetSearch,
    Reveal,
    Dismiss,
  };

  Kind kind = Kind::Dismiss;
  std::size_t id = 0;  // Tooth
  bool value = false;  // the Set… variants and Reveal
  float delta = 0;     // Resize
  std::string text;    // SetSearch

  static RagSidebarMsg Tooth(std::size_t id) {
    RagSidebarMsg m = of(Kind::Tooth);
    m.id = id;
    return m;
  }
  static RagSidebarMsg SetRailOutside(bool v) { return of(Kind::SetRailOutside, v); }
  static RagSidebarMsg SetFixed(bool v) { return of(Kind::SetFixed, v); }
  static RagSidebarMsg ToggleFixed() { return of(Kind::ToggleFixed); }
  static RagSidebarMsg SetAutoHide(bool v) { return of(Kind::SetAutoHide, v); }
  static RagSidebarMsg SetTwoStep(bool v) { return of(Kind::SetTwoStep, v); }
  static RagSidebarMsg SetGlass(bool v) { return of(Kind::SetGlass, v); }
  static RagSidebarMsg Resize(float d) {
    RagSidebarMsg m = of(Kind::Resize);
    m.delta = d;
    return m;
  }
  static RagSidebarMsg ToggleLayout() { return of(Kind::ToggleLayout); }
  static RagSidebarMsg SetSearchFocus(bool v) { return of(Kind::SetSearchFocus, v); }
  static RagSidebarMsg SetSearch(std::string t) {
    RagSidebarMsg m = of(Kind::SetSearch);
    m.text = std::move(t);
    return m;
  }
  static RagSidebarMsg Reveal(bool v) { return of(Kind::Reveal, v); }
  static RagSidebarMsg Dismiss() { return of(Kind::Dismiss); }

  bool operator==(const RagSidebarMsg&) const = default;

 private:
  static RagSidebarMsg of(Kind k, bool v = false) {
    RagSidebarMsg m;
    m.kind = k;
    m.value = v;
    return m;
  }
};

// One sidebar's state. The widget gives no initial value: the host fills `width` and the layout
// flags it starts with.
struct RagSidebarState {
  std::optional<std::size_t> active;  // tooth whose panel is open; none = drawer closed
  std::optional<std::size_t> last;    // tooth selected last, kept while the drawer is closed
  std::string search;
  float width = kMinWidth;  // drawer width, within kMinWidth..kMaxWidth after a Resize
  bool rail_outside = false;
  bool fixed = false;
  bool auto_hide = false;
  bool two_step = false;
  bool glass = false;
  bool layout_open = false;
  bool search_focused = false;
  bool revealed = false;

  void update(RagSidebarMsg msg);

  bool operator==(const RagSidebarState&) const = default;
};

}  // namespace glimra_widget_rag_sidebar
