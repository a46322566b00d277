/*
 * Gives the dialog forms a text interface addressed by slot number. slot_of maps a slot to a
 * string member of whichever form variant is active, and field and set_field read and write
 * through it. Setting a slot on the new-chart form can also clear the chosen contact or move its
 * calendar to the typed date. Free helpers turn date and time text into a local time, look up a
 * zone offset from it, search cities, and format date and time text.
 */
#include "quorin_app_glimra/model/dialog.hpp"

#include <fmt/format.h>

#include <chrono>

#include "glimra_widget_datetime_picker/datetime.hpp"

namespace quorin_app_glimra::dialog {
namespace {

// The slot's text in the form, or null for a slot the form lacks.
template <class D>
auto* slot_of(D& d, std::uint8_t slot) {
  using Text = std::conditional_t<std::is_const_v<D>, const std::string, std::string>;
  // Slot numbers are shared across forms: slot 2 is the label on the chart form and the name on
  // the other form, and slot 5 is the city query on both. A const dialog yields a const string
  // pointer.
  Text* out = nullptr;
  std::visit(
      [&](auto& f) {
        using F = std::remove_cvref_t<decltype(f)>;
        if constexpr (std::is_same_v<F, Dialog::NewContact>) {
          if (slot == 0) out = &f.name;
        } else if constexpr (std::is_same_v<F, NewChartForm>) {
          switch (slot) {
            case 1: out = &f.contact_name; break;
            case 2: out = &f.label; break;
            case 3: out = &f.date_text; break;
            case 4: out = &f.time_text; break;
            case 5: out = &f.city_query; break;
            default: break;
          }
        } else {
          switch (slot) {
            case 2: out = &f.name; break;
            case 5: out = &f.city_query; break;
            case 6: out = &f.lat_text; break;
            case 7: out = &f.lon_text; break;
            default: break;
          }
        }
      },
      d.form);
  return out;
}

}  // namespace

std::string Dialog::field(std::uint8_t slot) const {
  const std::string* s = slot_of(*this, slot);
  // A slot the active form lacks reads as an empty string.
  return s ? *s : std::string();
}

void Dialog::set_field(std::uint8_t slot, std::string text) {
  std::string* s = slot_of(*this, slot);
  // A slot the active form lacks is ignored, and the text is discarded.
  if (!s) return;
  *s = std::move(text);
  NewChartForm* f = new_chart();
  if (!f) return;
  // Editing the contact name drops the contact that was linked before.
  if (slot == 1) f->contact.reset();
  if (slot == 3) {
    // Only a date that parses moves the calendar to its year and month; other text leaves the
    // calendar where it was.
    if (const auto d = glimra_widget_datetime_picker::parsear_fecha(f->date_text)) {
      f->cal_year = static_cast<int>(d->year());
      f->cal_month = static_cast<unsigned>(d->month());
    }
  }
}

std::int32_t NewChartForm::offset_minutes() const {
  // Falls back to the stored tz_offset_min when there is no zone name, when the date or time fails
  // to parse, or when the lookup gives nothing.
  return offset_for(tz_name, date_text, time_text).value_or(tz_offset_min);
}

std::optional<quorin_cities::LocalDateTime> local_time(std::string_view date_text, std::string_view time_text) {
  const auto d = glimra_widget_datetime_picker::parsear_fecha(date_text);
  const auto h = glimra_widget_datetime_picker::Hora::parsear(time_text);
  // Hours of 24 or more and minutes of 60 or more are rejected even when they parse; seconds are
  // always 0.
  if (!d || !h || h->hora >= 24 || h->minuto >= 60) return std::nullopt;
  return quorin_cities::LocalDateTime{static_cast<int>(d->year()),
                                      static_cast<unsigned>(d->month()),
                                      static_cast<unsigned>(d->day()),
                                      h->hora,
                                      h->minuto,
                                      0};
}

std::optional<std::int32_t> offset_for(std::string_view tz_name, std::string_view date_text,
                                       std::string_view time_text) {
  // An empty zone name returns nothing before any text is parsed.
  if (tz_name.empty()) return std::nullopt;
  const auto local = local_time(date_text, time_text);
  if (!local) return std::nullopt;
  return quorin_cities::offset_minutes_at(tz_name, *local);
}

// Returns at most 8 matches.
std::vector<const quorin_cities::City*> city_matches(std::string_view query) { return quorin_cities::search(query, 8); }

std::string date_text(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  // Zero-padded: four digits for the year, two for month and day.
  return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

// For example, 9 and 5 give "09:05".
std::string time_text(std::uint32_t hour, std::uint32_t minute) { return fmt::format("{:02}:{:02}", hour, minute); }

}  // namespace quorin_app_glimra::dialog
