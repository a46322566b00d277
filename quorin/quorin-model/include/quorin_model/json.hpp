#pragma once
// JSON forms of the model. Birth data and chart settings are written with every key in
// declaration order (compact for the library's columns, indented inside the application's
// files); enumerations as their text in a JSON string. Reading accepts an object (keys in any
// order, unknown keys skipped) or an array of the field values, and reports the stored formats'
// error texts with their position.
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "quorin_model/birth_data.hpp"
#include "quorin_model/chart.hpp"

namespace quorin_model {

void write_json(base::json::Writer& w, const StoredBirthData& b);
void write_json(base::json::Writer& w, const StoredChartConfig& c);
void write_json(base::json::Writer& w, ChartKind k);
void write_json(base::json::Writer& w, Zodiac z);
void write_json(base::json::Writer& w, HouseSystem h);
void write_json(base::json::Writer& w, TimeCertainty c);

// Compact text: no white space anywhere.
template <class T>
std::string to_json(const T& v) {
  base::json::Writer w;
  write_json(w, v);
  return w.take();
}

// Indented by two spaces per level, as the application's files are written.
template <class T>
std::string to_json_pretty(const T& v) {
  base::json::Writer w(2);
  write_json(w, v);
  return w.take();
}

// Reading from a value of a parsed document (a nested object of a file, for instance).
template <class T>
std::expected<T, base::json::Error> from_json_value(const base::json::Value& v);

template <>
std::expected<StoredBirthData, base::json::Error> from_json_value<StoredBirthData>(const base::json::Value&);
template <>
std::expected<StoredChartConfig, base::json::Error> from_json_value<StoredChartConfig>(const base::json::Value&);
template <>
std::expected<ChartKind, base::json::Error> from_json_value<ChartKind>(const base::json::Value&);
template <>
std::expected<Zodiac, base::json::Error> from_json_value<Zodiac>(const base::json::Value&);
template <>
std::expected<HouseSystem, base::json::Error> from_json_value<HouseSystem>(const base::json::Value&);
template <>
std::expected<TimeCertainty, base::json::Error> from_json_value<TimeCertainty>(const base::json::Value&);
template <>
std::expected<ChartId, base::json::Error> from_json_value<ChartId>(const base::json::Value&);
template <>
std::expected<ContactId, base::json::Error> from_json_value<ContactId>(const base::json::Value&);
template <>
std::expected<GroupId, base::json::Error> from_json_value<GroupId>(const base::json::Value&);
template <>
std::expected<Chart, base::json::Error> from_json_value<Chart>(const base::json::Value&);
template <>
std::expected<Group, base::json::Error> from_json_value<Group>(const base::json::Value&);
template <>
std::expected<Contact, base::json::Error> from_json_value<Contact>(const base::json::Value&);
template <>
std::expected<ModuleState, base::json::Error> from_json_value<ModuleState>(const base::json::Value&);
template <>
std::expected<TreeSelection, base::json::Error> from_json_value<TreeSelection>(const base::json::Value&);

// Reading a whole text: one value, nothing but white space after it ("trailing characters").
template <class T>
std::expected<T, base::json::Error> from_json(std::string_view text) {
  return base::json::read_text(text, [](const base::json::Value& v) { return from_json_value<T>(v); });
}

}  // namespace quorin_model
