#pragma once
// The JSON text form of the render model and of the drawing commands, written and read back.
// Records are objects with their fields in declaration order; optional fields are null when
// absent (and may be left out when read); enumerations without data are their variant's name
// ("Bodies", "Converse", "Middle"); tagged unions are an object with the variant's name as the
// single key ({"Angles": [0.0, 30.0]}, {"Circle": {"cx": …}}, {"Ring": {}}). f32 fields are
// written in their shortest form ("0.72", not "0.7200000286102295"). Reading is strict: the
// project's reader reports the first wrong field with its position.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "quorin_model/json.hpp"
#include "quorin_render/draw.hpp"
#include "quorin_render/model.hpp"

namespace quorin_render {

void write_json(base::json::Writer& w, const RenderModel& m);
void write_json(base::json::Writer& w, const Layer& l);
void write_json(base::json::Writer& w, const Geometry& g);
void write_json(base::json::Writer& w, LayerKind k);
void write_json(base::json::Writer& w, const Glyph& g);
void write_json(base::json::Writer& w, const PointMark& p);
void write_json(base::json::Writer& w, const LineSeg& l);
void write_json(base::json::Writer& w, const OverlayMeta& o);
void write_json(base::json::Writer& w, const AspectSummary& a);
void write_json(base::json::Writer& w, const UranianGroup& g);
void write_json(base::json::Writer& w, const RqTrigger& t);
void write_json(base::json::Writer& w, RqDirection d);

// Reading from a value of a parsed document.
template <class T>
std::expected<T, base::json::Error> from_json_value(const base::json::Value& v);

template <>
std::expected<RenderModel, base::json::Error> from_json_value<RenderModel>(const base::json::Value&);
template <>
std::expected<Layer, base::json::Error> from_json_value<Layer>(const base::json::Value&);
template <>
std::expected<Geometry, base::json::Error> from_json_value<Geometry>(const base::json::Value&);
template <>
std::expected<LayerKind, base::json::Error> from_json_value<LayerKind>(const base::json::Value&);
template <>
std::expected<Glyph, base::json::Error> from_json_value<Glyph>(const base::json::Value&);
template <>
std::expected<PointMark, base::json::Error> from_json_value<PointMark>(const base::json::Value&);
template <>
std::expected<LineSeg, base::json::Error> from_json_value<LineSeg>(const base::json::Value&);
template <>
std::expected<OverlayMeta, base::json::Error> from_json_value<OverlayMeta>(const base::json::Value&);
template <>
std::expected<AspectSummary, base::json::Error> from_json_value<AspectSummary>(const base::json::Value&);
template <>
std::expected<UranianGroup, base::json::Error> from_json_value<UranianGroup>(const base::json::Value&);
template <>
std::expected<RqTrigger, base::json::Error> from_json_value<RqTrigger>(const base::json::Value&);
template <>
std::expected<RqDirection, base::json::Error> from_json_value<RqDirection>(const base::json::Value&);
template <>
std::expected<draw::Rgba, base::json::Error> from_json_value<draw::Rgba>(const base::json::Value&);
template <>
std::expected<draw::TextAnchor, base::json::Error> from_json_value<draw::TextAnchor>(const base::json::Value&);
template <>
std::expected<draw::DrawCommand, base::json::Error> from_json_value<draw::DrawCommand>(const base::json::Value&);
template <>
std::expected<std::vector<draw::DrawCommand>, base::json::Error> from_json_value<std::vector<draw::DrawCommand>>(
    const base::json::Value&);

// Compact text, no white space anywhere: the model's writer entry, which finds these overloads.
using quorin_model::to_json;

// A whole text: one value, nothing but white space after it.
template <class T>
std::expected<T, base::json::Error> from_json(std::string_view text) {
  return base::json::read_text(text, [](const base::json::Value& v) { return from_json_value<T>(v); });
}

}  // namespace quorin_render

namespace quorin_render::draw {

void write_json(base::json::Writer& w, const Rgba& c);
void write_json(base::json::Writer& w, TextAnchor a);
void write_json(base::json::Writer& w, const DrawCommand& c);
void write_json(base::json::Writer& w, const std::vector<DrawCommand>& commands);

}  // namespace quorin_render::draw
