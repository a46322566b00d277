#pragma once
// The JSON form of the form descriptions: records as objects with named fields, enumerations by
// variant name ("Toggle", {"Slider": {"min": 0.0, "max": 1.0, "step": 0.1}}, {"Int": 5}), a path
// as an array of its segments. Reading is strict and its errors name the expected shape
// ("struct Field", "enum Control", "struct variant Control::Slider", "tuple struct FieldPath").
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "formik/formik.hpp"

namespace formik {

template <class T>
std::expected<T, base::json::Error> from_value(const base::json::Value& v);
template <>
std::expected<EnumOption, base::json::Error> from_value<EnumOption>(const base::json::Value&);
template <>
std::expected<Column, base::json::Error> from_value<Column>(const base::json::Value&);
template <>
std::expected<FieldValue, base::json::Error> from_value<FieldValue>(const base::json::Value&);
template <>
std::expected<Control, base::json::Error> from_value<Control>(const base::json::Value&);
template <>
std::expected<Field, base::json::Error> from_value<Field>(const base::json::Value&);
template <>
std::expected<Section, base::json::Error> from_value<Section>(const base::json::Value&);
template <>
std::expected<Schema, base::json::Error> from_value<Schema>(const base::json::Value&);
template <>
std::expected<FieldPath, base::json::Error> from_value<FieldPath>(const base::json::Value&);

// The value of the kind at `index` (below 8) of FieldValue from the payload of its variant: 5 from
// {"Int": 5}, Unset from null. Forms that name fewer kinds the same way read their payloads
// through it.
std::expected<FieldValue, base::json::Error> value_from_payload(std::size_t index, const base::json::Value& payload);

template <class T>
std::expected<T, base::json::Error> from_json(std::string_view text) {
  return base::json::read_text(text, [](const base::json::Value& v) { return from_value<T>(v); });
}

// Each written whole, pretty-printed with a two-space indent.
void write(base::json::Writer& w, const EnumOption& o);
void write(base::json::Writer& w, const Column& c);
void write(base::json::Writer& w, const FieldValue& v);
void write(base::json::Writer& w, const Control& c);
void write(base::json::Writer& w, const Field& f);
void write(base::json::Writer& w, const Section& s);
void write(base::json::Writer& w, const Schema& s);
void write(base::json::Writer& w, const FieldPath& p);
template <class T>
std::string to_json(const T& value) {
  base::json::Writer w(2);
  write(w, value);
  return w.take();
}

}  // namespace formik
