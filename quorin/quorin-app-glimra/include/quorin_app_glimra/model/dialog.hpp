#pragma once
// The one modal dialog of the application and its three forms: a new contact, a new chart (the
// way a user creates a chart) and a place for the charts of the present moment. Every text field
// of a form has a slot number 0 to 7; all edits go through `field` and `set_field`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quorin_cities/cities.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"

namespace quorin_app_glimra::dialog {

struct NewChartForm {
  std::optional<quorin_model::ContactId> contact;  // none: confirm makes a contact named `contact_name`
  std::optional<quorin_model::GroupId> group;      // where that new contact goes
  std::string contact_name;                        // slot 1
  std::string label;                               // slot 2
  std::string date_text;                           // slot 3
  std::string time_text;                           // slot 4
  std::string city_query;                          // slot 5
  std::string place_label;
  std::string tz_name;  // IANA zone of the picked city, empty until one is picked
  double lat = 0.0;
  double lon = 0.0;
  std::int32_t tz_offset_min = 0;  // used when the zone gives no offset
  std::int32_t cal_year = 0;
  std::uint32_t cal_month = 1;
  bool kind_open = false;
  bool cal_open = false;
  quorin_model::ChartKind kind = quorin_model::ChartKind::Natal;

  // The offset the chart is made with, and the place line shows: the picked city's zone at the
  // typed date and time, else `tz_offset_min` (no city, a date or time that does not parse, a
  // local time the zone skips).
  std::int32_t offset_minutes() const;

  friend bool operator==(const NewChartForm&, const NewChartForm&) = default;
};

struct HoyLocForm {
  std::string name;        // slot 2
  std::string city_query;  // slot 5
  std::string place_label;
  std::string lat_text;  // slot 6
  std::string lon_text;  // slot 7
  // Set: confirm appends a saved place ("Carta de hoy"); clear: it sets the user's own place.
  bool add_saved = true;

  friend bool operator==(const HoyLocForm&, const HoyLocForm&) = default;
};

struct Dialog {
  struct NewContact {
    std::optional<quorin_model::GroupId> group;
    std::string name;  // slot 0
    friend bool operator==(const NewContact&, const NewContact&) = default;
  };
  using NewChart = NewChartForm;
  using HoyLoc = HoyLocForm;

  std::variant<NewContact, NewChart, HoyLoc> form;
  // The card's height when it opened; its top edge stays where that height centred it. 0: the
  // card is centred whatever its height.
  float opened_height = 0.0f;

  NewChart* new_chart() { return std::get_if<NewChart>(&form); }
  const NewChart* new_chart() const { return std::get_if<NewChart>(&form); }
  HoyLoc* hoy_loc() { return std::get_if<HoyLoc>(&form); }
  const HoyLoc* hoy_loc() const { return std::get_if<HoyLoc>(&form); }
  NewContact* new_contact() { return std::get_if<NewContact>(&form); }
  const NewContact* new_contact() const { return std::get_if<NewContact>(&form); }

  // A copy of the slot's text; empty for a slot the form lacks.
  std::string field(std::uint8_t slot) const;
  // Replaces the slot's text as it is; a slot the form lacks drops it. Slot 1 of the new-chart
  // form also drops the picked contact, and slot 3 moves the calendar to a date that parses.
  void set_field(std::uint8_t slot, std::string text);

  friend bool operator==(const Dialog&, const Dialog&) = default;
};

// The typed date and time as a local date and time; none when either does not parse.
std::optional<quorin_cities::LocalDateTime> local_time(std::string_view date_text, std::string_view time_text);
// The zone's UTC offset in minutes at that local date and time; none for an empty or unknown
// zone, a date or time that does not parse, or a local time that the zone skips.
std::optional<std::int32_t> offset_for(std::string_view tz_name, std::string_view date_text,
                                       std::string_view time_text);

// The city field's matches: at most eight, best first.
std::vector<const quorin_cities::City*> city_matches(std::string_view query);

// "1987-03-09": the year in at least four digits, month and day in two.
std::string date_text(std::int32_t year, std::uint32_t month, std::uint32_t day);
// "07:05".
std::string time_text(std::uint32_t hour, std::uint32_t minute);

}  // namespace quorin_app_glimra::dialog
