#pragma once
// The six astronomy panels: the astronomy state of the chart's place and moment as tables, and the
// placeholder shown until the first state arrives.
#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/enums.hpp"
#include "quorin_app_glimra/model/msg.hpp"
#include "quorin_app_glimra/services/astro.hpp"

namespace quorin_app_glimra::astroview {

using AppView = glimra_compositor::View<model::Msg>;

// Shown in every astronomy panel while no state exists yet.
AppView calculando(const glimra_theme::Theme& theme);
AppView view_cielo(const AstroState& s, const glimra_theme::Theme& theme);
AppView view_ortoocaso(const AstroState& s, const glimra_theme::Theme& theme);
AppView view_sundial(const AstroState& s, const glimra_theme::Theme& theme);
AppView view_mareas(const AstroState& s, const glimra_theme::Theme& theme);
AppView view_eclipses(const AstroState& s, const glimra_theme::Theme& theme);
AppView view_efemerides(const AstroState& s, const glimra_theme::Theme& theme);
// The body of astronomy tool panel `p` (sky to ephemeris): `calculando` without a state.
AppView panel_body(model::ToolPanel p, const AstroState* state, const glimra_theme::Theme& theme);

}  // namespace quorin_app_glimra::astroview
