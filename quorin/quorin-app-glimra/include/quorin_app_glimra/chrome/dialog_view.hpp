#pragma once
// The open dialog drawn as a modal card over the window: a dimmed backdrop, the card with its
// title, the form's rows and two buttons. Every control sends one dialog message; the view keeps
// nothing between frames.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_theme/theme.hpp"
#include "quorin_app_glimra/model/model.hpp"

namespace quorin_app_glimra::dialog {

using AppView = glimra_compositor::View<model::Msg>;

// None while no dialog is open.
std::optional<AppView> dialog_overlay(const model::Model& m, const glimra_theme::Theme& th);
// The open dialog's card height as it is built now (0 with no dialog); the opening operations
// keep it as the dialog's `opened_height`.
float card_height(const model::Model& m);
// The new-chart form's rows; empty for the other forms.
std::vector<AppView> chart_body(const model::Model& m, const glimra_theme::Theme& th);

// Kind names by index, and the order the kind list offers them in (never the mundane kind).
std::string kind_name(quorin_model::ChartKind kind);
inline constexpr std::uint8_t kOfferedKinds[] = {0, 1, 6, 7, 2, 3, 4, 5, 12, 11, 8, 9, 10};

// The place line: "Lima, PE  ·  -12.04°, -77.03°  ·  UTC-5".
std::string place_line(const NewChartForm& f);

AppView field_row(const model::Model& m, const glimra_theme::Theme& th, std::string label, std::uint8_t slot);
AppView label_cell(const glimra_theme::Theme& th, std::string label);
AppView input_slot(const model::Model& m, const glimra_theme::Theme& th, std::uint8_t slot);
AppView picker_row(const glimra_theme::Theme& th, std::string text, bool selected, AppView icon, model::Msg msg);
AppView dialog_buttons(const glimra_theme::Theme& th, std::string label, std::uint8_t icon, model::Msg msg,
                       bool primary);

}  // namespace quorin_app_glimra::dialog
