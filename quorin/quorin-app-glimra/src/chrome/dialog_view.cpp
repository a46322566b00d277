/*
 * Builds the modal dialog card for three forms (new chart, today or where-am-I location, and new
 * contact) as layout views, together with the dimmed backdrop that centres it. Each field is
 * addressed by a slot number: 0 name, 1 contact, 2 label, 3 date, 4 time, 5 city, 6 latitude, 7
 * longitude. input_slot turns only the focused slot into a live text input bound to the shared
 * dialog_input, and every other slot renders static text that reports a click. Suggestion lists,
 * the kind picker and the calendar appear as extra rows only while their slot is focused or their
 * toggle is open. fixed_height measures the card from its explicit pixel sizes so that card_height
 * and dialog_overlay can position it without running layout.
 */
#include "quorin_app_glimra/chrome/dialog_view.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "base/float32_text.hpp"
#include "base/float_text.hpp"
#include "base/text.hpp"
#include "glimra_widget_calendar/calendar.hpp"
#include "glimra_widget_calendar/dates.hpp"
#include "glimra_widget_datetime_picker/datetime.hpp"
#include "glimra_widget_panel/panel.hpp"
#include "glimra_widget_text_input/view.hpp"
#include "quorin_app_glimra/chrome/nav.hpp"
#include "quorin_app_glimra/model/dialog.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "unicase/unicase.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::dialog {
namespace {

using glimra_compositor::Color;
using glimra_compositor::semantics::Role;
using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::Dimension;
using glimra_layout::FlexDirection;
using glyphs::GlyphIcon;
using model::Msg;
using view::pct;
using view::px;
using view::slot;
namespace msg = model::msg;

// Alignment codes passed to text_aligned: 0 is left and 1 is centred.
constexpr std::uint8_t kAlignLeft = 0;
constexpr std::uint8_t kAlignCentre = 1;

glyphs::Rgba rgba(const glimra_theme::Theme& th, std::size_t k) {
  const auto& c = th.colors[k];
  return glyphs::Rgba{c.r, c.g, c.b, c.a};
}

AppView text(std::string t, float size, Color c, std::uint8_t align = kAlignLeft) {
  AppView v;
  v.text_aligned(std::move(t), size, c, align);
  return v;
}

// A full-width row of the given height with its children centred vertically.
AppView row(float height, float gap) {
  // The gap is horizontal only, because children are laid out side by side.
  AppView v;
  auto& s = v.style();
  s.flex_direction = FlexDirection::Row;
  s.size = {pct(100), px(height)};
  s.gap = {px(gap), px(0)};
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  return v;
}

AppView centred_box(float w, float h) {
  AppView v;
  v.style().size = {px(w), px(h)};
  v.style().flex_shrink = 0;
  v.style().align_items = AlignItems::Center;
  v.style().justify_content = AlignContent::Center;
  return v;
}

// Grows into the rest of its row from a basis of 0.
void fill_rest(AppView& v) {
  // A zero basis with grow 1 and shrink 1 makes the width come entirely from the space left after
  // fixed siblings such as the 112-pixel label cell.
  v.style().flex_basis = pct(0);
  v.style().flex_grow = 1;
  v.style().flex_shrink = 1;
}

// Folds only the letters A to Z, so any other byte, including every byte of a multi-byte UTF-8
// character, must match exactly.
bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lo = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lo(a[i]) != lo(b[i])) return false;
  }
  return true;
}

// Lists at most six contact nodes whose lower-cased label contains the trimmed, lower-cased text.
// An empty query is found in every label, so the first six contacts are listed. Nodes that are not
// contacts, or whose key does not parse as a contact id, are skipped.
std::vector<AppView> contact_suggestions(const model::Model& m, const glimra_theme::Theme& th, const NewChartForm& f) {
  std::vector<AppView> rows;
  const std::string trimmed(base::trim(f.contact_name));
  const std::string query = unicase::lower(trimmed);
  bool exact = false;
  for (const auto& n : m.nav_nodes) {
    if (rows.size() == 6) break;
    if (n.kind != library::NavKind::Contact) continue;
    const auto id = library::parse_contact_key(n.key);
    if (!id || unicase::lower(n.label).find(query) == std::string::npos) continue;
    // An exact match is checked against the trimmed text with ASCII-only folding, while the filter
    // above uses unicase lowering.
    exact = exact || ascii_iequal(n.label, trimmed);
    rows.push_back(
        picker_row(th, n.label, f.contact == id, glyphs::contact_icon_view(13), Msg(msg::DialogPickContact{*id})));
  }
  // The create row is added only when something was typed and no listed label matches it exactly,
  // so the list can hold up to seven rows. Choosing it moves focus to slot 2 rather than picking a
  // contact.
  if (!trimmed.empty() && !exact)
    rows.push_back(picker_row(th, "Crear contacto «" + trimmed + "»", false,
                              glyphs::icon_view(GlyphIcon::Add, 13, rgba(th, 15)), Msg(msg::DialogFocus{2})));
  return rows;
}

AppView kind_row(const glimra_theme::Theme& th, const NewChartForm& f) {
  // Combines the fixed label cell with a full-width button that toggles the kind list.
  // aria_expanded and the arrow glyph both follow kind_open.
  AppView r = row(30, 6);
  r.child(label_cell(th, "Tipo"));
  AppView b = row(28, 6);
  fill_rest(b);
  b.style().padding = {px(8), px(8), px(0), px(0)};
  b.background(slot(th, 1)).border(1, slot(th, 8)).radius(4).role(Role::Button).aria_expanded(f.kind_open);
  b.cursor(glimra_compositor::CursorShape::Pointer).on_click(Msg(msg::DialogToggleKinds{}));
  AppView name = text(kind_name(f.kind), 12, slot(th, 9));
  name.style().flex_grow = 1;
  b.child(glyphs::chart_kind_colored(f.kind, 13))
      .child(std::move(name))
      .child(text(f.kind_open ? "▴" : "▾", 10, slot(th, 10), kAlignCentre));
  return std::move(r).child(std::move(b));
}

AppView date_row(const model::Model& m, const glimra_theme::Theme& th) {
  AppView r = row(30, 6);
  // The calendar toggle is a fixed 28-pixel square beside the slot-3 date input.
  AppView toggle = centred_box(28, 28);
  toggle.background(slot(th, 1)).border(1, slot(th, 8)).radius(4).role(Role::Button).aria_label("Calendario");
  toggle.cursor(glimra_compositor::CursorShape::Pointer).on_click(Msg(msg::DialogToggleCalendar{}));
  toggle.child(glyphs::icon_view(GlyphIcon::Mosaic, 13, rgba(th, 9)));
  r.child(label_cell(th, "Fecha")).child(input_slot(m, th, 3)).child(std::move(toggle));
  return r;
}

glimra_widget_calendar::Date today_local() {
  // If localtime_r fails, a default Date is returned. tm_year counts from 1900 and tm_mon from 0,
  // hence the offsets.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (!localtime_r(&now, &tm)) return glimra_widget_calendar::Date{};
  return glimra_widget_calendar::Date{std::chrono::year(tm.tm_year + 1900), std::chrono::month(tm.tm_mon + 1),
                                      std::chrono::day(tm.tm_mday)};
}

AppView calendar_block(const glimra_theme::Theme& th, const NewChartForm& f) {
  namespace cal = glimra_widget_calendar;
  cal::CalendarPalette pal = cal::CalendarPalette::defaults();
  pal.background = slot(th, 1);
  pal.text = slot(th, 9);
  pal.muted = slot(th, 10);
  pal.hover = slot(th, 8);
  pal.selected = slot(th, 15);
  pal.selected_text = slot(th, 0);
  pal.today = slot(th, 15);
  // Shared callback that every arrow button uses to report the year and month it navigates to.
  const auto on_nav = std::make_shared<const std::function<Msg(std::int32_t, std::uint32_t)>>(
      [](std::int32_t y, std::uint32_t mo) { return Msg(msg::DialogCalendarView{y, mo}); });
  const cal::Limites limits{};
  const std::int32_t year = f.cal_year;
  const std::uint32_t month = f.cal_month;
  // Each arrow shifts the shown month by a number of months (±120 for ten years, ±12 for one year,
  // ±1 for one month). If limits.mes_habil rejects the result, the button gets no target.
  const auto arrow = [&](const char* glyph, const char* label, std::int32_t shift) {
    const cal::YearMonth t = cal::shift_month(year, month, shift);
    std::optional<cal::YearMonth> target;
    if (limits.mes_habil(t.year, t.month)) target = t;
    return cal::nav_button<Msg>(glyph, label, target, pal, on_nav);
  };
  const auto heading = [&](std::string t) {
    AppView v = text(std::move(t), 14, slot(th, 9), kAlignCentre);
    v.style().flex_grow = 1;
    v.role(Role::Heading);
    return v;
  };
  AppView year_row = row(32, 0);
  year_row.child(arrow("⟪", "Diez años atrás", -120))
      .child(arrow("«", "Año anterior", -12))
      .child(heading(std::to_string(year)))
      .child(arrow("»", "Año siguiente", 12))
      .child(arrow("⟫", "Diez años adelante", 120));
  AppView month_row = row(32, 0);
  month_row.child(arrow("‹", "Mes anterior", -1))
      .child(heading(std::string(cal::month_name(month))))
      .child(arrow("›", "Mes siguiente", 1));
  AppView nav;
  nav.style().flex_direction = FlexDirection::Column;
  nav.style().size = {pct(100), px(64)};
  nav.style().flex_shrink = 0;
  nav.child(std::move(year_row)).child(std::move(month_row));

  AppView weekdays;
  // Seven 32-pixel columns make 224 pixels, the same width as the day grid below, so labels and
  // days line up. The week starts on Monday.
  weekdays.style().size = {px(224), px(24)};
  weekdays.style().flex_shrink = 0;
  for (const char* l : {"L", "M", "M", "J", "V", "S", "D"})
    weekdays.child(centred_box(32, 24).child(text(l, 11, slot(th, 10), kAlignCentre)));

  // The selected day comes from parsing the typed date text, so the highlight follows the text
  // field rather than any separate calendar state.
  const auto chosen = glimra_widget_datetime_picker::parsear_fecha(f.date_text);
  const cal::Date today = today_local();
  // Guards construction of the std::chrono date: month must be 1 to 12 and year within the range
  // std::chrono::year supports.
  const bool valid_month = month >= 1 && month <= 12 && year >= -32767 && year <= 32767;
  AppView days;
  days.style().flex_direction = FlexDirection::Column;
  // Six week rows of 32 pixels give 192 pixels, so the grid keeps a fixed height whatever the
  // month.
  days.style().size = {px(224), px(192)};
  days.style().flex_shrink = 0;
  days.role(Role::Table).aria_label("Días del mes");
  for (const auto& week : cal::month_grid(year, month, false)) {
    AppView r;
    r.style().size = {px(224), px(32)};
    r.style().flex_shrink = 0;
    r.role(Role::Row);
    for (const auto& day : week) {
      AppView cell = centred_box(32, 32);
      // Grid entries without a day, and every day of an invalid month, stay as blank 32-pixel
      // cells that keep the column positions.
      if (day && valid_month) {
        const cal::Date date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(*day)};
        const bool is_chosen = chosen && *chosen == date;
        cell.radius(6)
            .role(Role::Button)
            .aria_label(fmt::format("{} de {} de {}", *day, cal::month_name(month), year))
            .aria_checked(is_chosen)
            .cursor(glimra_compositor::CursorShape::Pointer)
            .on_click(Msg(msg::DialogCalendarPick{year, month, *day}));
        if (is_chosen)
          cell.background(slot(th, 15));
        else
          cell.border(1, slot(th, 8));
        // Applied after the chosen or default styling, so today's border replaces the default
        // border and is added on top of the chosen background.
        if (date == today) cell.border(1, slot(th, 15));
        cell.child(text(std::to_string(*day), 13, slot(th, is_chosen ? 0 : 9), kAlignCentre));
      }
      r.child(std::move(cell));
    }
    days.child(std::move(r));
  }

  AppView card;
  card.style().flex_direction = FlexDirection::Column;
  // 224 pixels of content plus 8 pixels of padding on each side gives 240. The height is 64
  // (navigation) + 24 (weekdays) + 192 (days) + 16 (padding) = 296.
  card.style().size = {px(240), px(296)};
  card.style().flex_shrink = 0;
  card.style().padding = {px(8), px(8), px(8), px(8)};
  card.background(slot(th, 1)).radius(8);
  card.child(std::move(nav)).child(std::move(weekdays)).child(std::move(days));
  AppView holder;
  holder.style().flex_direction = FlexDirection::Column;
  // The card is taller than the 278 it is centred in: the column grows rather than letting the
  // card cover the time row.
  holder.style().size.width = pct(100);
  // Using min_size instead of a fixed height lets fixed_height report the larger of 278 and the
  // card's 296.
  holder.style().min_size.height = px(278);
  holder.style().flex_shrink = 0;
  holder.style().align_items = AlignItems::Center;
  return std::move(holder).child(std::move(card));
}

AppView mini_step(const glimra_theme::Theme& th, bool up, Msg msg) {
  AppView b;
  // Two 13-pixel steps fit in the 28-pixel column, with SpaceBetween leaving the 2 spare pixels
  // between them.
  b.style().size = {pct(100), px(13)};
  b.style().flex_shrink = 0;
  b.style().align_items = AlignItems::Center;
  b.style().justify_content = AlignContent::Center;
  b.background(slot(th, 1)).border(1, slot(th, 8)).radius(3).role(Role::Button);
  b.aria_label(up ? "Subir" : "Bajar").cursor(glimra_compositor::CursorShape::Pointer).on_click(std::move(msg));
  return std::move(b).child(glyphs::icon_view(up ? GlyphIcon::ArrowUp : GlyphIcon::ArrowDown, 9, rgba(th, 10)));
}

AppView time_row(const model::Model& m, const glimra_theme::Theme& th) {
  AppView r = row(30, 6);
  r.child(label_cell(th, "Hora")).child(input_slot(m, th, 4));
  // The first step column sends unit 1 and the second sends unit 0. In each, up sends +1 and down
  // sends -1.
  for (const std::uint8_t unit : {std::uint8_t{1}, std::uint8_t{0}}) {
    AppView col;
    col.style().flex_direction = FlexDirection::Column;
    col.style().size = {px(22), px(28)};
    col.style().flex_shrink = 0;
    col.style().justify_content = AlignContent::SpaceBetween;
    col.child(mini_step(th, true, Msg(msg::DialogTimeStep{1, unit})))
        .child(mini_step(th, false, Msg(msg::DialogTimeStep{-1, unit})));
    r.child(std::move(col));
  }
  return r;
}

std::vector<AppView> city_rows(const glimra_theme::Theme& th, const std::string& query) {
  std::vector<AppView> rows;
  // Each row's message carries its index in the list that city_matches returns for this query, so
  // the pick refers to that ordering.
  const auto matches = city_matches(query);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    AppView r = row(22, 0);
    r.style().padding = {px(10), px(8), px(0), px(0)};
    r.radius(3).border(1, slot(th, 8)).role(Role::Button).cursor(glimra_compositor::CursorShape::Pointer);
    r.on_click(Msg(msg::DialogPickCity{i}));
    AppView label = text(matches[i]->label(), 11, slot(th, 10));
    label.style().flex_grow = 1;
    rows.push_back(std::move(r).child(std::move(label)));
  }
  return rows;
}

void append(std::vector<AppView>& to, std::vector<AppView> from) {
  for (auto& v : from) to.push_back(std::move(v));
}

}  // namespace

std::string kind_name(quorin_model::ChartKind kind) {
  static constexpr const char* kNames[] = {
      "radix",        "tránsito",  "prog. secund.", "prog. terc.", "prog. menor", "arco solar",      "revol. solar",
      "revol. lunar", "sinastría", "compuesta",     "davison",     "profección",  "direc. primaria", "mundana"};
  // Indexes the table by the enum's underlying value. Any value at or beyond the 14 entries gives
  // an empty string.
  const auto i = static_cast<std::size_t>(kind);
  return i < std::size(kNames) ? kNames[i] : "";
}

std::string place_line(const NewChartForm& f) {
  // The offset is shown in hours, and a '+' is inserted unless the text already starts with '-'.
  // For example, if hours reads "-3", the line ends in "UTC-3"; if it reads "2", it ends in
  // "UTC+2".
  const std::string hours = base::display_f32(static_cast<float>(f.offset_minutes()) / 60.0f);
  return fmt::format("{}  ·  {}°, {}°  ·  UTC{}{}", f.place_label, base::fixed_f64(f.lat, 2), base::fixed_f64(f.lon, 2),
                     hours.starts_with('-') ? "" : "+", hours);
}

AppView label_cell(const glimra_theme::Theme& th, std::string label) {
  AppView v = text(std::move(label), 12, slot(th, 10));
  // The fixed 112-pixel width lines up every field, and picker_row's 118-pixel left padding (112
  // plus the row's 6-pixel gap) places picker entries under the inputs.
  v.style().size.width = px(112);
  v.style().flex_grow = 0;
  v.style().flex_shrink = 0;
  return v;
}

AppView input_slot(const model::Model& m, const glimra_theme::Theme& th, std::uint8_t slot_no) {
  AppView wrap;
  wrap.style().size.height = px(28);
  fill_rest(wrap);
  wrap.style().align_items = AlignItems::Center;
  // Only the focused slot of an open dialog gets an editable input. It edits the single shared
  // dialog_input buffer, and each event is tagged with this slot number.
  if (m.dialog && m.dialog_focus == slot_no) {
    AppView field = glimra_widget_text_input::build_input<Msg>(
        m.dialog_input, "", true, chrome::nav::field_palette(th),
        glimra_widget_text_input::OnEvent<Msg>(
            std::make_shared<const std::function<Msg(glimra_widget_text_input::TextInputEvent)>>(
                [slot_no](glimra_widget_text_input::TextInputEvent e) {
                  return Msg(msg::DialogInput{std::move(e), slot_no});
                })));
    fill_rest(field);
    return std::move(wrap).child(std::move(field));
  }
  AppView box;
  box.style().size.height = px(26);
  fill_rest(box);
  box.style().padding = {px(8), px(8), px(0), px(0)};
  box.style().align_items = AlignItems::Center;
  box.background(slot(th, 1)).border(1, slot(th, 8)).radius(4).cursor(glimra_compositor::CursorShape::Text);
  // An unfocused slot is a static box whose click reports the horizontal position and the slot
  // number.
  box.on_click_at([slot_no](float x, float) { return std::optional<Msg>(Msg(msg::DialogClick{x, slot_no})); });
  // Shows the slot's stored text on one line, with an ellipsis when it overflows.
  AppView t = text(m.dialog ? m.dialog->field(slot_no) : std::string(), 12, slot(th, 9));
  t.style().flex_grow = 1;
  t.ellipsis(1);
  return std::move(wrap).child(std::move(box).child(std::move(t)));
}

AppView field_row(const model::Model& m, const glimra_theme::Theme& th, std::string label, std::uint8_t slot_no) {
  return row(30, 6).child(label_cell(th, std::move(label))).child(input_slot(m, th, slot_no));
}

AppView picker_row(const glimra_theme::Theme& th, std::string label, bool selected, AppView icon, Msg msg) {
  AppView r = row(24, 5);
  r.style().padding = {px(118), px(8), px(0), px(0)};
  r.radius(4).border(1, slot(th, 8)).role(Role::Button).aria_checked(selected);
  r.cursor(glimra_compositor::CursorShape::Pointer).on_click(std::move(msg));
  // The tick column keeps its 16-pixel width even when empty, so selected and unselected rows
  // align.
  AppView mark = centred_box(16, 24);
  if (selected) mark.child(text("✓", 11, slot(th, 15), kAlignCentre));
  AppView name = text(std::move(label), 11.5f, slot(th, 9));
  name.style().flex_grow = 1;
  name.ellipsis(1);
  return std::move(r).child(std::move(mark)).child(centred_box(18, 18).child(std::move(icon))).child(std::move(name));
}

AppView dialog_buttons(const glimra_theme::Theme& th, std::string label, std::uint8_t icon, Msg msg, bool primary) {
  AppView b;
  auto& s = b.style();
  s.flex_direction = FlexDirection::Row;
  s.size.height = px(28);
  s.flex_shrink = 0;
  s.padding = {px(12), px(12), px(0), px(0)};
  s.gap = {px(5), px(0)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  // A primary button takes slot 15 as its background and slot 0 for its icon and label; other
  // buttons use slot 1 with slot 9 content.
  const std::size_t content = primary ? 0 : 9;
  b.background(slot(th, primary ? 15 : 1)).border(1, slot(th, 8)).radius(5).role(Role::Button);
  b.cursor(glimra_compositor::CursorShape::Pointer).on_click(std::move(msg));
  // The icon argument is a raw number cast straight to GlyphIcon.
  b.child(glyphs::icon_view(static_cast<GlyphIcon>(icon), 13, rgba(th, content)))
      .child(text(std::move(label), 12, slot(th, content), kAlignCentre));
  return b;
}

std::vector<AppView> chart_body(const model::Model& m, const glimra_theme::Theme& th) {
  std::vector<AppView> rows;
  // Returns no rows unless the dialog holds a new-chart form.
  const NewChartForm* f = m.dialog ? m.dialog->new_chart() : nullptr;
  if (!f) return rows;
  rows.push_back(field_row(m, th, "Contacto", 1));
  // Contact suggestions appear directly under the contact field, and only while slot 1 has focus;
  // city rows follow the same rule for slot 5.
  if (m.dialog_focus == 1) append(rows, contact_suggestions(m, th, *f));
  rows.push_back(kind_row(th, *f));
  if (f->kind_open)
    for (const std::uint8_t k : kOfferedKinds) {
      const auto kind = static_cast<quorin_model::ChartKind>(k);
      rows.push_back(picker_row(th, kind_name(kind), kind == f->kind, glyphs::chart_kind_colored(kind, 13),
                                Msg(msg::DialogSetKind{kind})));
    }
  rows.push_back(field_row(m, th, "Etiqueta", 2));
  rows.push_back(date_row(m, th));
  if (f->cal_open) rows.push_back(calendar_block(th, *f));
  rows.push_back(time_row(m, th));
  rows.push_back(field_row(m, th, "Ciudad", 5));
  if (m.dialog_focus == 5) append(rows, city_rows(th, f->city_query));
  if (!f->place_label.empty()) rows.push_back(row(18, 0).child(text(place_line(*f), 10, slot(th, 15))));
  return rows;
}

namespace {

// The height a fixed-size child takes in the card: its own height when it has one, else its
// children's (stacked in a column, side by side in a row) and its padding, at least its minimum;
// its margins added. Every part of the card is built with such heights.
float fixed_height(const glimra_compositor::ViewNode& n) {
  // Only explicit pixel lengths count; percentage and automatic dimensions add 0.
  const auto len = [](const Dimension& d) { return d.kind == Dimension::Kind::Length ? d.value : 0.0f; };
  const auto& s = n.style;
  float h = 0.0f;
  if (s.size.height.kind == Dimension::Kind::Length) {
    h = s.size.height.value;
  } else {
    const bool column = s.flex_direction == FlexDirection::Column;
    // In a column, children's heights and the gaps between them add up; in a row, the tallest
    // child sets the height. For example, the calendar holder has no height of its own, so it
    // takes max(296, 278) = 296.
    for (const auto& c : n.children) h = column ? h + fixed_height(c) : std::max(h, fixed_height(c));
    if (column && n.children.size() > 1) h += len(s.gap.height) * static_cast<float>(n.children.size() - 1);
    h = std::max(h + len(s.padding.top) + len(s.padding.bottom), len(s.min_size.height));
  }
  return h + len(s.margin.top) + len(s.margin.bottom);
}

AppView dialog_card(const model::Model& m, const glimra_theme::Theme& th) {
  const Dialog& d = *m.dialog;
  std::string title;
  std::vector<AppView> body;
  // The form type decides the title and body. A new-chart form takes priority, then the
  // today/location form, and anything else is treated as the new-contact form.
  if (d.new_chart()) {
    title = vocet_localize::t("quorin-new-chart");
    body = chart_body(m, th);
  } else if (const auto* h = d.hoy_loc()) {
    title = vocet_localize::t(h->add_saved ? "quorin-chart-today" : "quorin-where-am-i");
    body.push_back(field_row(m, th, "Etiqueta", 2));
    body.push_back(field_row(m, th, "Ciudad", 5));
    if (m.dialog_focus == 5) append(body, city_rows(th, h->city_query));
    body.push_back(field_row(m, th, "Latitud", 6));
    body.push_back(field_row(m, th, "Longitud", 7));
  } else {
    title = vocet_localize::t("quorin-new-contact");
    body.push_back(field_row(m, th, "Nombre", 0));
  }

  AppView card;
  {
    auto& s = card.style();
    s.flex_direction = FlexDirection::Column;
    s.size.width = px(420);
    s.flex_shrink = 0;
    s.padding = {px(16), px(16), px(14), px(14)};
    s.gap = {px(0), px(8)};
  }
  card.radius(12).paint_with(glimra_widget_panel::panel_signature_painter(
      glimra_widget_panel::PanelStyle{slot(th, 1), slot(th, 15), 12, 0.35f, 0.05f}));
  // Clicks on the card itself yield a no-op message.
  card.on_click(Msg(msg::Nothing{}));
  card.child(row(26, 0).child(text(std::move(title), 14, slot(th, 9)).role(Role::Heading)));
  for (auto& r : body) card.child(std::move(r));
  AppView buttons = row(30, 8);
  buttons.style().margin.top = px(6);
  buttons.style().justify_content = AlignContent::FlexEnd;
  // Cancel closes the dialog and Crear confirms it. Only Crear is drawn as primary.
  buttons.child(dialog_buttons(th, "Cancelar", 5, Msg(msg::DialogClose{}), false))
      .child(dialog_buttons(th, "Crear", 0, Msg(msg::DialogConfirm{}), true));
  card.child(std::move(buttons));
  return card;
}

}  // namespace

// Builds the whole card just to measure it, using the model's own theme. Returns 0 when no dialog
// is open.
float card_height(const model::Model& m) { return m.dialog ? fixed_height(dialog_card(m, m.theme).node()) : 0.0f; }

std::optional<AppView> dialog_overlay(const model::Model& m, const glimra_theme::Theme& th) {
  if (!m.dialog) return std::nullopt;
  AppView card = dialog_card(m, th);

  AppView backdrop;
  {
    auto& s = backdrop.style();
    s.size = {pct(100), pct(100)};
    s.align_items = AlignItems::Center;
    s.justify_content = AlignContent::Center;
  }
  // The card opened centred; while it stays open its top edge stays there, so a row that comes
  // or goes does not move the controls under the pointer. It moves up only as far as it must to
  // stay inside the window.
  if (const float opened = m.dialog->opened_height; opened > 0.0f) {
    const float window_h = m.window.second;
    // The top edge stays where a centred card of the opening height would start, unless the card
    // has grown past the window bottom. For example, with a window of 800 and an opened height of
    // 400, the top is 200; if the card grows to 700, the top becomes min(200, 100) = 100.
    const float top = std::min((window_h - opened) / 2.0f, window_h - fixed_height(card.node()));
    backdrop.style().align_items = AlignItems::FlexStart;
    // Clamped at 0 so a card taller than the window starts at the top edge instead of above it.
    card.style().margin.top = px(std::max(top, 0.0f));
  }
  Color dim = slot(th, 0);
  // The backdrop takes slot 0's colour at 60% opacity, and its own click is also a no-op message.
  dim.a = 0.6f;
  backdrop.background(dim).on_click(Msg(msg::Nothing{}));
  return std::move(backdrop).child(std::move(card));
}

}  // namespace quorin_app_glimra::dialog
