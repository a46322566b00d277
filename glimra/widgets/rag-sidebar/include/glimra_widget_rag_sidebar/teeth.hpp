#pragma once
// What the host tells the dock sidebar about each tooth of its rail, rebuilt every frame.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_widget_badge/badge.hpp"

namespace glimra_widget_rag_sidebar {

using glimra_compositor::Color;

// Draws a tooth's icon at the size and in the colour the rail chooses.
template <class Msg>
using GlyphFn = glimra_compositor::Shared<glimra_compositor::View<Msg>(float size, Color color)>;

template <class Msg, class F>
GlyphFn<Msg> glyph_fn(F f) {
  return glimra_compositor::make_shared_fn<glimra_compositor::View<Msg>(float, Color)>(std::move(f));
}

struct RagBadge {
  enum class Tag : std::uint8_t { Count = 0, Dot = 1, None = 2 };
  Tag tag = Tag::None;
  glimra_widget_badge::BadgeKind kind = glimra_widget_badge::BadgeKind::Blue;
  std::uint32_t count = 0;
};

// A thin level bar along the tooth, drawn only when `kind` is 1.
struct RagLevelBar {
  std::int32_t kind = 0;
  float level = 0;  // 0 empty .. 1 full
  Color color;
};

// A small pill under a tooth: the text drawn, its accessible label and tooltip, its click.
template <class Msg>
struct RagPill {
  std::string text;
  std::string label;
  Msg message;
};

template <class Msg>
struct RagSubTooth {
  Msg message;                         // on click
  std::optional<Msg> context_message;  // on right and middle click
  GlyphFn<Msg> glyph;
  std::string label;
  bool active = false;
};

template <class Msg>
struct RagTooth {
  std::size_t id = 0;
  std::string label;
  bool bare_panel = false;  // the drawer shows this tooth's panel without its title bar
  GlyphFn<Msg> glyph;
  RagBadge badge;
  std::optional<Msg> context_message;                 // right and middle click
  std::optional<std::pair<Msg, Msg>> hover_messages;  // pointer enter, pointer leave
  // Right click, with the pointer's screen position (for a menu at the pointer).
  glimra_compositor::Shared<std::optional<Msg>(float x, float y)> context_handler;
  std::optional<RagPill<Msg>> caption;
  std::optional<RagPill<Msg>> gum;
  std::vector<RagSubTooth<Msg>> sub_teeth;
  std::optional<std::uint64_t> drag_key;  // drag payload; none = the id
  RagLevelBar level_bar;
  std::optional<bool> highlight;  // forces the highlighted look; none = from `last`, else `active`
  bool muted = false;
  bool separator = false;  // a separator row before this tooth (never before the first)

  // The key that names this tooth in drags and drops.
  std::uint64_t key() const { return drag_key ? *drag_key : static_cast<std::uint64_t>(id); }
};

}  // namespace glimra_widget_rag_sidebar
