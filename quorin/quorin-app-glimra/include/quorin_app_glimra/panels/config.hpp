#pragma once
// The settings panel: theme, harmonic, house system, wheel switches, rotation, astronomy and
// overlay layers. Every control only sends its message; the update applies it.
#include <string>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"

namespace quorin_app_glimra::chrome::config {

using AppView = glimra_compositor::View<model::Msg>;

// Selected segment of the harmonic control: H1, H4, H5, H7, H9 (any other harmonic selects H1).
std::size_t harmonic_segment(std::uint32_t harmonic);
// Selected segment of the theme control: print, else dark, else light.
std::size_t theme_segment(const model::QuorinConfig& cfg);
// A labelled switch row that sends `message` when clicked.
AppView switch_row(std::string label, bool on, model::Msg message, const glimra_theme::Theme& theme);
AppView config_view(const model::Model& m, const glimra_theme::Theme& theme);

}  // namespace quorin_app_glimra::chrome::config
