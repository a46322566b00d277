#pragma once
// The window's two bars: the menu bar (brand, the six menu titles, the chart's label) and the
// status bar (the error, else the status, else a summary of the chart on screen).
#include <cstddef>
#include <string>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::chrome::estado {

using AppView = glimra_compositor::View<model::Msg>;

inline constexpr float kMenuBarHeight = 30.0f;
inline constexpr float kStatusBarHeight = 22.0f;

// The status bar's line and the theme slot it is drawn in.
struct StatusLine {
  std::string text;
  std::size_t slot = 10;
  friend bool operator==(const StatusLine&, const StatusLine&) = default;
};
StatusLine status_line(const model::Model& m);

AppView menu_bar(const model::Model& m, const glimra_theme::Theme& theme);
AppView status_bar(const model::Model& m, const glimra_theme::Theme& theme);

}  // namespace quorin_app_glimra::chrome::estado
