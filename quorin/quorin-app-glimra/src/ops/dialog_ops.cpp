/*
 * Runs the modal forms that create contacts, charts and today locations: opening prefilled forms,
 * routing focus, keys, city and contact picks, and calendar and time steps into the open form,
 * then confirming it. The form lives in m.dialog. m.dialog_focus names a field slot, and
 * m.dialog_input is one text editor that mirrors that slot's text, so any step that rewrites a
 * field calls sync to refresh the editor. Confirming first moves the form out of the model; on bad
 * input each confirm_* moves it back with an error, so the dialog stays open for correction.
 */
#include "quorin_app_glimra/ops/dialog_ops.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "glimra_clipboard/system_clipboard.hpp"
#include "glimra_widget_datetime_picker/datetime.hpp"
#include "quorin_app_glimra/chrome/dialog_view.hpp"
#include "quorin_app_glimra/model/dialog.hpp"
#include "quorin_app_glimra/ops/chart_ops.hpp"
#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/ops/tabs.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "quorin_cities/cities.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::dialog_ops {
namespace {

using dialog::Dialog;
using glimra_widget_datetime_picker::Hora;
using glimra_widget_datetime_picker::parsear_fecha;
using model::Model;
namespace msg = model::msg;

// Linear search over the current tree. The pointer is only good until nav_nodes is rebuilt, for
// example by refresh_nav.
const library::NavNode* node_with_key(const Model& m, std::string_view key) {
  for (const auto& n : m.nav_nodes)
    if (n.key == key) return &n;
  return nullptr;
}

const library::NavNode* selected_node(const Model& m) { return m.selected ? node_with_key(m, *m.selected) : nullptr; }

std::optional<quorin_model::GroupId> group_of_key(const std::optional<std::string>& key) {
  return key ? library::parse_group_key(*key) : std::nullopt;
}

void close_menus(Model& m) {
  m.open_menu.reset();
  m.nav_ctx_key.reset();
}

// After an operation rewrote some fields: the text field shows the focused one's new text.
void sync(Model& m, std::initializer_list<std::uint8_t> changed) {
  if (!m.dialog) return;
  // The editor is refreshed only when the focused slot is one of those changed, so an unrelated
  // focused field is left alone.
  if (std::find(changed.begin(), changed.end(), m.dialog_focus) != changed.end())
    m.dialog_input.set_text(m.dialog->field(m.dialog_focus));
}

// A dialog just opened keeps its card's height: its top edge stays put while it is open.
void keep_opened_height(Model& m) {
  if (m.dialog) m.dialog->opened_height = dialog::card_height(m);
}

dialog::NewChartForm* chart_form(Model& m) { return m.dialog ? m.dialog->new_chart() : nullptr; }

std::string trimmed(std::string_view s) { return std::string(base::trim(s)); }

// The form is taken by value: a blank name moves it back into m.dialog, so the dialog reopens with
// what was typed.
void confirm_contact(Model& m, Dialog d) {
  const auto& f = *d.new_contact();
  const std::string name = trimmed(f.name);
  if (name.empty()) {
    m.error = vocet_localize::t("quorin-contact-needs-name");
    m.dialog = std::move(d);
    return;
  }
  if (!m.store) return;
  auto contact = m.store->create_contact(f.group, name, std::nullopt);
  if (!contact) {
    m.error = fmt::format("crear contacto: {}", contact.error().display());
    return;
  }
  // Expands the group the contact went into and selects the new contact, so it shows in the
  // rebuilt tree.
  if (f.group) m.nav_expanded.insert("g:" + f.group->display());
  nav_ops::refresh_nav(m);
  m.selected = "c:" + contact->id.display();
  m.status = fmt::format("Contacto creado: {}", name);
}

void confirm_chart(Model& m, Dialog d) {
  const auto& f = *d.new_chart();
  // Date and time are checked before any contact is created, so a bad entry never leaves a new
  // contact behind.
  const auto date = parsear_fecha(f.date_text);
  if (!date) {
    m.error = vocet_localize::t("quorin-bad-date");
    m.dialog = std::move(d);
    return;
  }
  const auto time = Hora::parsear(f.time_text);
  if (!time) {
    m.error = vocet_localize::t("quorin-bad-time");
    m.dialog = std::move(d);
    return;
  }
  quorin_model::ContactId contact;
  // A picked contact is used as it is; otherwise the typed name creates a contact first, in the
  // form's group.
  if (f.contact) {
    contact = *f.contact;
  } else {
    const std::string name = trimmed(f.contact_name);
    if (name.empty()) {
      m.error = vocet_localize::t("quorin-pick-contact");
      m.dialog = std::move(d);
      return;
    }
    if (!m.store) return;
    auto created = m.store->create_contact(f.group, name, std::nullopt);
    if (!created) {
      m.error = fmt::format("crear contacto: {}", created.error().display());
      m.dialog = std::move(d);
      return;
    }
    if (f.group) m.nav_expanded.insert("g:" + f.group->display());
    contact = created->id;
  }

  // Starts from the current chart's birth data, so fields the form does not edit carry over;
  // seconds go to 0 because the form has only hours and minutes.
  quorin_model::StoredBirthData bd = m.chart.birth_data;
  bd.year = static_cast<int>(date->year());
  bd.month = static_cast<unsigned>(date->month());
  bd.day = static_cast<unsigned>(date->day());
  bd.hour = time->hora;
  bd.minute = time->minuto;
  bd.second = 0.0;
  bd.latitude_deg = f.lat;
  bd.longitude_deg = f.lon;
  bd.tz_offset_minutes = f.offset_minutes();
  // An empty place label is stored as absent, not as an empty string.
  bd.birthplace_label = f.place_label.empty() ? std::nullopt : std::optional<std::string>(f.place_label);

  std::string label = trimmed(f.label);
  if (label.empty()) label = vocet_localize::t("quorin-chart-new");
  if (!m.store) return;
  auto chart = m.store->create_chart(contact, f.kind, label, bd, m.chart.config, std::nullopt);
  if (!chart) {
    m.error = fmt::format("crear carta: {}", chart.error().display());
    return;
  }
  // Expands the contact, rebuilds the tree, then loads the new chart by its id so it becomes the
  // one shown.
  m.nav_expanded.insert("c:" + contact.display());
  nav_ops::refresh_nav(m);
  m.status = fmt::format("Carta creada: {}", label);
  nav_ops::do_cargar(m, chart->id.display());
}

void confirm_hoy(Model& m, Dialog d) {
  const auto& f = *d.hoy_loc();
  const auto lat = base::parse_f64(base::trim(f.lat_text));
  const auto lon = base::parse_f64(base::trim(f.lon_text));
  // "nan" and "inf" parse, but a place holding one would be saved as null and break the next start.
  if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) {
    m.error = vocet_localize::t("quorin-pick-city");
    m.dialog = std::move(d);
    return;
  }
  std::string label = trimmed(f.name);
  // Label fallback order: the typed name, then the place label, then the coordinates with two
  // decimals.
  if (label.empty()) label = trimmed(f.place_label);
  if (label.empty()) label = fmt::format("{}°, {}°", base::fixed_f64(*lat, 2), base::fixed_f64(*lon, 2));
  const model::GeoLoc loc{label, *lat, *lon};
  // add_saved appends a saved location whose key comes from its index, taken before the push: with
  // 2 saved, the new one is index 2. Otherwise the user's own location is replaced. Either way the
  // settings are saved and the tree rebuilt before the chart opens.
  if (f.add_saved) {
    const std::size_t index = m.cfg.hoy_locations.size();
    m.cfg.hoy_locations.push_back(loc);
    chart_ops::save_ui(m);
    nav_ops::refresh_nav(m);
    m.nav_expanded.insert("c:__hoy__");
    nav_ops::open_hoy_chart(m, library::hoy_loc_key(index), loc);
    m.status = fmt::format("Carta de hoy: {}", label);
  } else {
    m.cfg.user_location = loc;
    chart_ops::save_ui(m);
    nav_ops::refresh_nav(m);
    nav_ops::open_hoy_chart(m, "h:__hoy_user__", loc);
    m.status = fmt::format("Ubicación fijada: {}", label);
  }
}

}  // namespace

void open_chart_dialog(Model& m) {
  // Both forms only make library records: without the library they do not open, and say why.
  if (!nav_ops::library_open(m, vocet_localize::t("quorin-new-chart"))) return;
  dialog::NewChartForm f;
  // Prefills from the selected node. A group gives the group. A contact gives itself and its
  // parent group. A chart gives its parent contact and that contact's group.
  if (const auto* n = selected_node(m)) {
    switch (n->kind) {
      case library::NavKind::Group: f.group = library::parse_group_key(n->key); break;
      case library::NavKind::Contact:
        f.contact = library::parse_contact_key(n->key);
        f.contact_name = n->label;
        f.group = group_of_key(n->parent);
        break;
      case library::NavKind::Chart:
        if (n->parent) {
          f.contact = library::parse_contact_key(*n->parent);
          if (const auto* c = node_with_key(m, *n->parent)) {
            f.contact_name = c->label;
            f.group = group_of_key(c->parent);
          }
        }
        break;
    }
  }
  const auto& b = m.chart.birth_data;
  f.label = vocet_localize::t("quorin-chart-new");
  f.date_text = dialog::date_text(b.year, b.month, b.day);
  f.time_text = dialog::time_text(b.hour, b.minute);
  f.place_label = b.birthplace_label.value_or("");
  f.lat = b.latitude_deg;
  f.lon = b.longitude_deg;
  f.tz_offset_min = b.tz_offset_minutes;
  f.cal_year = b.year;
  // Clamped so the calendar opens on a valid month even when the stored month is 0 or above 12.
  f.cal_month = std::clamp<std::uint32_t>(b.month, 1, 12);
  const bool known = f.contact.has_value();
  // The label is copied before f is moved into the dialog, for the editor below.
  const std::string label = f.label;
  m.dialog = Dialog{std::move(f)};
  // With a known contact, focus starts on slot 2, whose text is the label; otherwise it starts on
  // slot 1, the contact name.
  if (known) {
    m.dialog_focus = 2;
    m.dialog_input.set_text(label);
  } else {
    m.dialog_focus = 1;
    m.dialog_input.clear();
  }
  close_menus(m);
  keep_opened_height(m);
}

void open_contact_dialog(Model& m) {
  if (!nav_ops::library_open(m, vocet_localize::t("quorin-new-contact"))) return;
  std::optional<quorin_model::GroupId> group;
  if (const auto* n = selected_node(m))
    group = n->kind == library::NavKind::Group ? library::parse_group_key(n->key) : group_of_key(n->parent);
  m.dialog = Dialog{Dialog::NewContact{group, {}}};
  m.dialog_focus = 0;
  m.dialog_input.clear();
  close_menus(m);
  keep_opened_height(m);
}

void open_hoy_form(Model& m, std::string name, bool add_saved) {
  dialog::HoyLocForm f;
  f.add_saved = add_saved;
  f.name = std::move(name);
  m.dialog = Dialog{std::move(f)};
  // Focus starts on slot 5, the slot dialog_pick_city rewrites along with the city query.
  m.dialog_focus = 5;
  m.dialog_input.clear();
  close_menus(m);
  keep_opened_height(m);
}

void dialog_focus(Model& m, std::uint8_t slot) {
  m.dialog_focus = slot;
  // With no dialog open, the slot is still stored and the editor is cleared.
  m.dialog_input.set_text(m.dialog ? m.dialog->field(slot) : std::string());
}

void dialog_click(Model& m, float x, std::uint8_t slot) {
  dialog_focus(m, slot);
  m.dialog_input.pointer_click(x);
}

void dialog_input(Model& m, const glimra_widget_text_input::TextInputEvent& event) {
  (void)m.dialog_input.handle(event, *m.clipboard);
}

void dialog_key(Model& m, const glimra_entrada::KeyEvent& key) {
  // Only a key that changed the text writes it back into the focused field; cursor moves leave the
  // form untouched.
  const auto outcome = m.dialog_input.editor.apply_key(key);
  if (outcome == glimra_widget_text_editor::EditOutcome::Changed && m.dialog)
    m.dialog->set_field(m.dialog_focus, m.dialog_input.text());
}

void dialog_pick_city(Model& m, std::uint64_t index) {
  if (!m.dialog) return;
  if (auto* f = m.dialog->new_chart()) {
    const auto matches = dialog::city_matches(f->city_query);
    // The index refers to the match list for the current query, rebuilt here; an index past its
    // end is ignored.
    if (index >= matches.size()) return;
    const quorin_cities::City& city = *matches[index];
    f->place_label = city.label();
    f->lat = city.lat;
    f->lon = city.lon;
    f->tz_name = std::string(city.tz);
    // A local time the zone skips takes the offset after the gap: the previous place's offset
    // would be wrong for this city.
    if (const auto local = dialog::local_time(f->date_text, f->time_text))
      if (const auto off = quorin_cities::offset_minutes_at_or_after_gap(f->tz_name, *local)) f->tz_offset_min = *off;
    f->city_query = f->place_label;
    sync(m, {5});
  } else if (auto* h = m.dialog->hoy_loc()) {
    const auto matches = dialog::city_matches(h->city_query);
    if (index >= matches.size()) return;
    const quorin_cities::City& city = *matches[index];
    h->place_label = city.label();
    // Today forms keep coordinates as text with four decimals, and confirm_hoy parses them back.
    h->lat_text = base::fixed_f64(city.lat, 4);
    h->lon_text = base::fixed_f64(city.lon, 4);
    h->city_query = h->place_label;
    if (base::trim(h->name).empty()) h->name = h->place_label;
    sync(m, {2, 5, 6, 7});
  }
}

void dialog_pick_contact(Model& m, const quorin_model::ContactId& id) {
  auto* f = chart_form(m);
  if (!f) return;
  const library::NavNode* found = nullptr;
  for (const auto& n : m.nav_nodes) {
    // The name comes from the tree; when no node matches, the name is left empty but the id is
    // still set.
    if (library::parse_contact_key(n.key) == id) {
      found = &n;
      break;
    }
  }
  f->contact = id;
  f->contact_name = found ? found->label : std::string();
  sync(m, {1});
}

void dialog_set_kind(Model& m, quorin_model::ChartKind kind) {
  if (auto* f = chart_form(m)) {
    f->kind = kind;
    f->kind_open = false;
  }
}

void dialog_toggle_kinds(Model& m) {
  if (auto* f = chart_form(m)) f->kind_open = !f->kind_open;
}

void dialog_toggle_calendar(Model& m) {
  auto* f = chart_form(m);
  if (!f) return;
  f->cal_open = !f->cal_open;
  if (!f->cal_open) return;
  // Opening jumps the calendar to the month of the typed date when it parses; closing leaves the
  // view as it was.
  if (const auto d = parsear_fecha(f->date_text)) {
    f->cal_year = static_cast<int>(d->year());
    f->cal_month = static_cast<unsigned>(d->month());
  }
}

void dialog_cal_pick(Model& m, std::int32_t year, std::uint32_t month, std::uint32_t day) {
  auto* f = chart_form(m);
  if (!f) return;
  f->date_text = dialog::date_text(year, month, day);
  f->cal_year = year;
  f->cal_month = month;
  f->cal_open = false;
  sync(m, {3});
}

void dialog_cal_view(Model& m, std::int32_t year, std::uint32_t month) {
  if (auto* f = chart_form(m)) {
    f->cal_year = year;
    f->cal_month = month;
  }
}

void dialog_time_step(Model& m, std::uint8_t unit, std::int32_t delta) {
  auto* f = chart_form(m);
  if (!f) return;
  const Hora now = Hora::parsear(f->time_text).value_or(Hora{});
  // wrap keeps negative values in range: minute 5 stepped by −10 gives ((−5 % 60) + 60) % 60 = 55.
  // Widening to int64 means no int32 delta can overflow the sum.
  const auto wrap = [](std::int64_t v, std::int64_t n) { return static_cast<std::uint32_t>(((v % n) + n) % n); };
  std::uint32_t h = now.hora, mi = now.minuto;
  // Unit 0 steps minutes and any other value steps hours; minutes do not carry into hours.
  if (unit != 0)
    h = wrap(std::int64_t{h} + delta, 24);
  else
    mi = wrap(std::int64_t{mi} + delta, 60);
  f->time_text = dialog::time_text(h, mi);
  sync(m, {4});
}

void dialog_confirm(Model& m) {
  if (!m.dialog) return;
  // The form is moved out and m.dialog is reset first, so each confirm_* decides whether to reopen
  // it by moving it back.
  Dialog d = std::move(*m.dialog);
  m.dialog.reset();
  // A form that is neither a contact nor a chart form is taken as the today-location form.
  if (d.new_contact())
    confirm_contact(m, std::move(d));
  else if (d.new_chart())
    confirm_chart(m, std::move(d));
  else
    confirm_hoy(m, std::move(d));
}

std::optional<model::Msg> dialog_on_key(const Model& m, const glimra_entrada::KeyEvent& key) {
  // With no dialog open, no message is produced for the key.
  if (!m.dialog) return std::nullopt;
  using glimra_entrada::SpecialKey;
  const auto* named = std::get_if<SpecialKey>(&key.key);
  // A release is no second press: it goes to the field, whose key map ignores it.
  const bool press = !key.repeat && key.state == glimra_entrada::KeyState::Pressed;
  // Only a fresh press of Enter confirms and only a fresh press of Escape closes; repeats and
  // every other key go to the field as DialogKey.
  if (named && press && *named == SpecialKey::Enter) return model::Msg(msg::DialogConfirm{});
  if (named && press && *named == SpecialKey::Escape) return model::Msg(msg::DialogClose{});
  return model::Msg(msg::DialogKey{key});
}

}  // namespace quorin_app_glimra::dialog_ops
