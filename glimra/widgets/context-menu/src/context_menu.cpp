/*
 * Computes the context menu's pieces that need no layout pass: keyboard stepping that skips
 * separators and disabled rows, the place and height of the main panel and of one open submenu
 * inside the window, Unicode uppercasing through ICU, and each row's colours and leading mark. Row
 * heights are fixed at 32 for an item and 11 for a separator. Panel heights and the submenu's
 * vertical offset are sums of those heights.
 */
#include "glimra_widget_context_menu/context_menu.hpp"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cmath>

namespace glimra_widget_context_menu {

namespace {

float row_height(const ContextMenuItem& it) { return it.separator ? 11.0f : 32.0f; }

float rows_height(const std::vector<ContextMenuItem>& items, std::size_t count) {
  float h = 0;
  // Sums only the first count rows, so the submenu can be lined up with the row it belongs to.
  for (std::size_t i = 0; i < count && i < items.size(); ++i) h += row_height(items[i]);
  return h;
}

// Keeps a panel's edge at least 4 from the window's edges: max(min(v, max(limit, 4)), 4).
float keep_inside(float v, float limit) { return std::fmax(std::fmin(v, std::fmax(limit, 4.0f)), 4.0f); }

bool usable(const ContextMenuItem& it) { return it.enabled && !it.separator; }

}  // namespace

std::optional<std::size_t> step_active(const std::vector<ContextMenuItem>& items, std::optional<std::size_t> active,
                                       std::int32_t step) {
  const auto n = static_cast<std::int64_t>(items.size());
  if (n == 0) return std::nullopt;
  // With nothing active, the start sits just outside the list on the side the step comes from, so
  // a step of 1 lands on row 0 first and a step of -1 on the last row first.
  std::int64_t pos = active ? static_cast<std::int64_t>(*active) : (step > 0 ? -1 : n);
  // Tries at most n rows. Stepping off either end wraps to the other, and when no row is usable
  // the loop ends with no row.
  for (std::int64_t k = 0; k < n; ++k) {
    pos += step;
    if (pos < 0) pos = n - 1;
    if (pos >= n) pos = 0;
    if (usable(items[static_cast<std::size_t>(pos)])) return static_cast<std::size_t>(pos);
  }
  return std::nullopt;
}

namespace detail {

MenuGeometry menu_geometry(const std::vector<ContextMenuItem>& items, bool titled, float x, float y, float vw, float vh,
                           std::optional<std::size_t> sub, float progress) {
  MenuGeometry g;
  // Progress is clamped to 0..1. The panels sit up to 8 lower and rise into place as it nears 1,
  // so 0.5 gives a slide of 4.
  g.progress = std::fmin(std::fmax(progress, 0.0f), 1.0f);
  const float slide = (1 - g.progress) * 8;
  // The rows plus 40 with a title or 14 without, never taller than the window less 8: the rows 32,
  // 11, 32, 32 give 147 with a title.
  const float h = std::fmin(rows_height(items, items.size()) + (titled ? 40.0f : 14.0f), vh - 8);
  // x is kept so that 256 remains to its right and it stays at least 4 from the left: 1100 in a
  // 1200 window becomes 944.
  const float px = keep_inside(x, vw - 256);
  const float py = keep_inside(y, vh - h - 4);
  g.main = {px, py + slide, h};
  // An index past the end shows no submenu.
  if (sub && *sub < items.size()) {
    const auto& sub_items = items[*sub].submenu;
    const float hs = std::fmin(rows_height(sub_items, sub_items.size()) + 14, vh - 8);
    // The submenu starts level with its parent row: the panel top, plus 33 with a title or 7
    // without, plus the rows above, e.g. 100 + 7 + 64 = 171.
    const float sy = keep_inside(py + (titled ? 33.0f : 7.0f) + rows_height(items, *sub), vh - hs - 4);
    // Opens 246 to the right unless px + 502 passes the window's width, and then 246 to the left.
    const float sx = vw < px + 502 ? px - 246 : px + 246;
    g.sub = PanelBox{keep_inside(sx, vw - 256), sy + slide, hs};
  }
  return g;
}

std::string upper(const std::string& s) {
  UErrorCode err = U_ZERO_ERROR;
  // Uses the root locale. If the map cannot be opened, the text comes back unchanged.
  UCaseMap* map = ucasemap_open("", 0, &err);
  if (U_FAILURE(err)) return s;
  // A first guess at the buffer size. Uppercasing can lengthen text, as ß turns into SS, and a
  // buffer that is too small is reported with the length needed and the call is retried once.
  std::string out(s.size() * 3 + 4, '\0');
  int32_t n = ucasemap_utf8ToUpper(map, out.data(), static_cast<int32_t>(out.size()), s.data(),
                                   static_cast<int32_t>(s.size()), &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    err = U_ZERO_ERROR;
    out.resize(static_cast<std::size_t>(n));
    n = ucasemap_utf8ToUpper(map, out.data(), n, s.data(), static_cast<int32_t>(s.size()), &err);
  }
  ucasemap_close(map);
  // Any failure left after the retry also returns the input as it was.
  if (U_FAILURE(err)) return s;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

ItemColours item_colours(const ContextMenuItem& item, bool active, const ContextMenuPalette& p) {
  // Disabled wins over danger, active and checked: all three colours are the disabled one.
  if (!item.enabled) return {p.text_disabled, p.text_disabled, p.text_disabled};
  // checked is optional, and unset counts as not checked.
  const bool checked = item.checked == true;
  // A danger row keeps its danger label colour even when active; only its mark turns to the
  // accent.
  if (item.danger) return {p.text_danger, p.text_secondary, checked || active ? p.accent : p.glyph};
  if (active) return {p.text_active, p.text_active, p.accent};
  return {p.text, p.text_secondary, checked ? p.accent : p.glyph};
}

std::optional<std::string> item_mark(const ContextMenuItem& item) {
  // Any check state, even false, hides the glyph: true shows a tick and false shows no mark.
  if (item.checked) {
    if (*item.checked) return "✓";
    return std::nullopt;
  }
  return item.glyph;
}

}  // namespace detail
}  // namespace glimra_widget_context_menu
