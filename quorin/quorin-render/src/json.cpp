/*
 * Converts the render model and draw command types to and from JSON through base::json. Each
 * write_json overload emits one object with a fixed key order. Enums become name strings taken
 * from the text_form tables, and tagged unions become single-key objects such as {"Lines": [...]}.
 * Each from_json_value specialization reads that shape back with a StructReader whose field table
 * lists the keys in the writer's order, and its callback receives the table index of each field it
 * stores. The tables, the enum declarations, the writers and the readers' index switches must
 * therefore stay in step.
 */
#include "quorin_render/json.hpp"

#include <array>
#include <optional>
#include <span>
#include <utility>

#include "base/float32_text.hpp"
#include "base/result.hpp"
#include "quorin_model/json.hpp"

namespace quorin_render {

namespace json = base::json;
using json::Error;
using json::Value;
using json::Writer;

// Named, not anonymous: the module's sources share translation units.
namespace text_form {

using Status = std::expected<void, Error>;
using Point = std::pair<float, float>;

// Every f32 field in this file goes through here, so all floats pass through base::f32_for_text
// before becoming a JSON number.
void f32(Writer& w, float v) { w.number(base::f32_for_text(v)); }

// An empty vector is written as [].
void f32_list(Writer& w, const std::vector<float>& values) {
  w.begin_array();
  for (float v : values) f32(w, v);
  w.end_array();
}

// An absent value is written as null rather than left out, so the key is always present.
void opt_text(Writer& w, const std::optional<std::string>& s) {
  if (s)
    w.string(*s);
  else
    w.null();
}

// Written as [first, second]; read_point reads this shape back.
void point(Writer& w, const Point& p) {
  w.begin_array();
  f32(w, p.first);
  f32(w, p.second);
  w.end_array();
}

// Like opt_text, a missing colour is written as null instead of dropping the key.
void opt_rgba(Writer& w, const std::optional<draw::Rgba>& c) {
  if (c)
    draw::write_json(w, *c);
  else
    w.null();
}

// The unqualified write_json call is resolved when the template is instantiated, so each element
// type needs a write_json overload in its own namespace.
template <class T>
void list(Writer& w, const std::vector<T>& items) {
  w.begin_array();
  for (const T& x : items) write_json(w, x);
  w.end_array();
}

// Needs a from_json_value specialization for T, and a bad element fails the whole list.
template <class T>
std::expected<std::vector<T>, Error> read_list(const Value& v) {
  return json::read_vec(v, from_json_value<T>);
}

// Reads back what opt_text writes.
std::expected<std::optional<std::string>, Error> read_opt_text(const Value& v) {
  return json::read_optional(v, json::read_string);
}

// Reads back what opt_rgba writes.
std::expected<std::optional<draw::Rgba>, Error> read_opt_rgba(const Value& v) {
  return json::read_optional(v, from_json_value<draw::Rgba>);
}

// A pair of f32 written as a two-element array.
std::expected<Point, Error> read_point(const Value& v) {
  // Anything that is not an array fails here, before its length is checked.
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, "a tuple of size 2"));
  const json::Array& a = v.as_array();
  // For example, [1, 2, 3] fails with "invalid length 3, expected a tuple of size 2".
  if (a.size() != 2)
    return std::unexpected(
        json::error_after(v, "invalid length " + std::to_string(a.size()) + ", expected a tuple of size 2"));
  // BASE_TRY returns early with the element's error if it is not a valid f32.
  const float x = BASE_TRY(json::read_f32(a[0]));
  const float y = BASE_TRY(json::read_f32(a[1]));
  return Point{x, y};
}

// The payload of a variant that carries data; the bare name is refused as serde refuses it.
std::expected<const Value*, Error> payload_of(const Value& v, const json::Variant& var, std::string_view kind) {
  // For example, a bare "Lines" string with no payload fails with "invalid type: unit variant,
  // expected newtype variant".
  if (!var.payload)
    return std::unexpected(json::error_after(v, "invalid type: unit variant, expected " + std::string(kind)));
  return var.payload;
}

// Indexed by the enum's numeric value when writing, and the index read back is cast to the enum.
// The order must therefore match the LayerKind declaration. The same holds for kDirections and
// kAnchors with their enums.
constexpr std::array<std::string_view, 8> kLayerKinds{"Signs", "Cusps",      "Bodies",    "AspectLines",
                                                      "Lots",  "FixedStars", "Midpoints", "OuterBodies"};
// Indexed by Geometry::tag() when writing, and the read index is matched in the Geometry reader's
// switch, where 0 means Ring and the default case is Points.
constexpr std::array<std::string_view, 4> kGeometries{"Ring", "Angles", "Lines", "Points"};
constexpr std::array<std::string_view, 2> kDirections{"Direct", "Converse"};
constexpr std::array<std::string_view, 3> kAnchors{"Start", "Middle", "End"};
// Indexed by DrawCommand::tag() when writing. The DrawCommand reader's switch relies on this
// order, with 0 meaning Circle and the default case meaning RadialGradient.
constexpr std::array<std::string_view, 6> kCommands{"Circle", "Line", "Text", "Polygon", "Path", "RadialGradient"};

}  // namespace text_form

namespace tf = text_form;

// ---------------------------------------------------------------------------------------------
// Writing

void write_json(Writer& w, LayerKind k) { w.string(tf::kLayerKinds[static_cast<std::size_t>(k)]); }
// Written as a bare name string, for example "Converse".
void write_json(Writer& w, RqDirection d) { w.string(tf::kDirections[static_cast<std::size_t>(d)]); }

// Written as a one-key object naming the variant. Ring is written as {"Ring": {}} rather than a
// bare string, because the reader demands a payload for every geometry.
void write_json(Writer& w, const Geometry& g) {
  w.begin_object();
  w.key(tf::kGeometries[g.tag()]);
  if (g.get_if<Geometry::Ring>()) {
    w.begin_object();
    w.end_object();
  } else if (const auto* a = g.get_if<Geometry::Angles>()) {
    tf::f32_list(w, a->values);
  } else if (const auto* l = g.get_if<Geometry::Lines>()) {
    tf::list(w, l->lines);
  } else if (const auto* p = g.get_if<Geometry::Points>()) {
    tf::list(w, p->points);
  }
  w.end_object();
}

// Missing label, dignity and house are written as null. The key order matches the reader's field
// table.
void write_json(Writer& w, const Glyph& g) {
  w.begin_object();
  w.key("key");
  w.string(g.key);
  w.key("label");
  tf::opt_text(w, g.label);
  w.key("dignity");
  tf::opt_text(w, g.dignity);
  w.key("lon");
  tf::f32(w, g.lon);
  w.key("house");
  if (g.house)
    w.integer(*g.house);
  else
    w.null();
  w.key("retrograde");
  w.boolean(g.retrograde);
  w.end_object();
}

void write_json(Writer& w, const PointMark& p) {
  w.begin_object();
  w.key("display_name");
  w.string(p.display_name);
  w.key("key");
  w.string(p.key);
  w.key("lon");
  tf::f32(w, p.lon);
  w.end_object();
}

// The key order matches the LineSeg reader's field table.
void write_json(Writer& w, const LineSeg& l) {
  w.begin_object();
  w.key("aspect");
  w.string(l.aspect);
  w.key("body_a");
  w.string(l.body_a);
  w.key("body_b");
  w.string(l.body_b);
  w.key("lon_a");
  tf::f32(w, l.lon_a);
  w.key("lon_b");
  tf::f32(w, l.lon_b);
  w.key("weight");
  tf::f32(w, l.weight);
  w.key("orb");
  tf::f32(w, l.orb);
  w.end_object();
}

// The geometry comes first and kind last, the same order as the Layer reader's field table.
void write_json(Writer& w, const Layer& l) {
  w.begin_object();
  w.key("geometry");
  write_json(w, l.geometry);
  w.key("name");
  w.string(l.name);
  w.key("glyphs");
  tf::list(w, l.glyphs);
  w.key("radius");
  tf::f32(w, l.radius);
  w.key("order");
  w.integer(l.order);
  w.key("kind");
  write_json(w, l.kind);
  w.end_object();
}

void write_json(Writer& w, const OverlayMeta& o) {
  w.begin_object();
  w.key("key");
  w.string(o.key);
  w.key("title");
  w.string(o.title);
  w.end_object();
}

// The orb is written with plain number(), not f32, because the reader takes it as an f64.
void write_json(Writer& w, const AspectSummary& a) {
  w.begin_object();
  w.key("layer");
  w.string(a.layer);
  w.key("body_a");
  w.string(a.body_a);
  w.key("body_b");
  w.string(a.body_b);
  w.key("aspect");
  w.string(a.aspect);
  w.key("orb");
  w.number(a.orb);
  w.key("applying");
  if (a.applying)
    w.boolean(*a.applying);
  else
    w.null();
  w.end_object();
}

// Unlike most values here, mean is written with plain number(), and the reader takes it as an f64.
void write_json(Writer& w, const UranianGroup& g) {
  w.begin_object();
  w.key("members");
  w.begin_array();
  for (const std::string& m : g.members) w.string(m);
  w.end_array();
  w.key("mean");
  w.number(g.mean);
  w.end_object();
}

// The direction is written as a name string through the RqDirection overload.
void write_json(Writer& w, const RqTrigger& t) {
  w.begin_object();
  w.key("directed");
  w.string(t.directed);
  w.key("target");
  w.string(t.target);
  w.key("target_lon");
  tf::f32(w, t.target_lon);
  w.key("directed_lon");
  tf::f32(w, t.directed_lon);
  w.key("separation");
  tf::f32(w, t.separation);
  w.key("direction");
  write_json(w, t.direction);
  w.key("converging");
  w.boolean(t.converging);
  w.end_object();
}

// chart_id is written in its display form and read back through quorin_model's ChartId reader.
void write_json(Writer& w, const RenderModel& m) {
  w.begin_object();
  w.key("chart_id");
  w.string(m.chart_id.display());
  w.key("label");
  w.string(m.label);
  w.key("title");
  tf::opt_text(w, m.title);
  w.key("layers");
  tf::list(w, m.layers);
  w.key("overlays");
  tf::list(w, m.overlays);
  w.key("aspect_summary");
  tf::list(w, m.aspect_summary);
  w.key("uranian_groups");
  tf::list(w, m.uranian_groups);
  w.key("rq_triggers");
  tf::list(w, m.rq_triggers);
  w.key("harmonic_spectrum");
  tf::f32_list(w, m.harmonic_spectrum);
  w.key("compute_ms");
  w.integer(m.compute_ms);
  // The six floats are written in this order so that they land at field indexes 10 to 15 of the
  // reader's table, which it maps through its angles array.
  for (const auto& [name, value] :
       {std::pair{"asc", m.asc}, std::pair{"mc", m.mc}, std::pair{"dsc", m.dsc}, std::pair{"ic", m.ic},
        std::pair{"latitude", m.latitude}, std::pair{"longitude", m.longitude}}) {
    w.key(name);
    tf::f32(w, value);
  }
  w.key("harmonic");
  w.integer(m.harmonic);
  w.key("chart_kind");
  quorin_model::write_json(w, m.chart_kind);
  w.end_object();
}

}  // namespace quorin_render

namespace quorin_render::draw {

namespace tf = text_form;

// The four channels are written in the order r, g, b, a, matching the reader's channels array.
void write_json(Writer& w, const Rgba& c) {
  w.begin_object();
  for (const auto& [name, value] :
       {std::pair{"r", c.r}, std::pair{"g", c.g}, std::pair{"b", c.b}, std::pair{"a", c.a}}) {
    w.key(name);
    tf::f32(w, value);
  }
  w.end_object();
}

void write_json(Writer& w, TextAnchor a) { w.string(tf::kAnchors[static_cast<std::size_t>(a)]); }

// Written as a nested pair of objects, for example {"Line": {"x1": ...}}. The two end_object calls
// at the bottom close the inner object and then the outer one.
void write_json(Writer& w, const DrawCommand& c) {
  w.begin_object();
  w.key(tf::kCommands[c.tag()]);
  w.begin_object();
  // Writes a key followed by an f32 value.
  const auto num = [&](std::string_view name, float v) {
    w.key(name);
    tf::f32(w, v);
  };
  // Writes a key and then the colour, or null if there is none.
  const auto colour = [&](std::string_view name, const std::optional<Rgba>& v) {
    w.key(name);
    tf::opt_rgba(w, v);
  };
  if (const auto* x = c.get_if<DrawCommand::Circle>()) {
    num("cx", x->cx);
    num("cy", x->cy);
    num("r", x->r);
    num("stroke_width", x->stroke_width);
    colour("stroke", x->stroke);
    colour("fill", x->fill);
  } else if (const auto* l = c.get_if<DrawCommand::Line>()) {
    num("x1", l->x1);
    num("y1", l->y1);
    num("x2", l->x2);
    num("y2", l->y2);
    w.key("color");
    write_json(w, l->color);
    num("width", l->width);
    w.key("dash");
    if (l->dash)
      tf::point(w, *l->dash);
    else
      w.null();
  } else if (const auto* t = c.get_if<DrawCommand::Text>()) {
    w.key("anchor");
    write_json(w, t->anchor);
    num("x", t->x);
    num("y", t->y);
    num("size", t->size);
    w.key("color");
    write_json(w, t->color);
    w.key("text");
    w.string(t->text);
  } else if (const auto* p = c.get_if<DrawCommand::Polygon>()) {
    num("stroke_width", p->stroke_width);
    colour("fill", p->fill);
    colour("stroke", p->stroke);
    w.key("points");
    w.begin_array();
    for (const auto& pt : p->points) tf::point(w, pt);
    w.end_array();
  } else if (const auto* d = c.get_if<DrawCommand::Path>()) {
    num("stroke_width", d->stroke_width);
    colour("stroke", d->stroke);
    colour("fill", d->fill);
    w.key("d");
    w.string(d->d);
  } else if (const auto* g = c.get_if<DrawCommand::RadialGradient>()) {
    num("cx", g->cx);
    num("cy", g->cy);
    num("r", g->r);
    w.key("inner");
    write_json(w, g->inner);
    w.key("outer");
    write_json(w, g->outer);
  }
  w.end_object();
  w.end_object();
}

// The whole command list is written as one JSON array.
void write_json(Writer& w, const std::vector<DrawCommand>& commands) { tf::list(w, commands); }

}  // namespace quorin_render::draw

namespace quorin_render {

// ---------------------------------------------------------------------------------------------
// Reading

using tf::Status;

// read_unit_variant returns the position in the name table, which is cast straight to the enum. An
// unknown name therefore fails, but a reordered table would silently map names to the wrong
// values.
template <>
std::expected<LayerKind, Error> from_json_value<LayerKind>(const Value& v) {
  return static_cast<LayerKind>(BASE_TRY(json::read_unit_variant(v, tf::kLayerKinds)));
}

template <>
std::expected<RqDirection, Error> from_json_value<RqDirection>(const Value& v) {
  return static_cast<RqDirection>(BASE_TRY(json::read_unit_variant(v, tf::kDirections)));
}

template <>
std::expected<draw::TextAnchor, Error> from_json_value<draw::TextAnchor>(const Value& v) {
  return static_cast<draw::TextAnchor>(BASE_TRY(json::read_unit_variant(v, tf::kAnchors)));
}

// The callback is given each field's index in kFields, so the default case handles the last field,
// lon. The flag is false exactly for fields whose type is optional.
template <>
std::expected<PointMark, Error> from_json_value<PointMark>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"display_name", true}, {"key", true}, {"lon", true}};
  PointMark out;
  BASE_TRY(json::StructReader("PointMark", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.display_name = BASE_TRY(json::read_string(f)); break;
      case 1: out.key = BASE_TRY(json::read_string(f)); break;
      default: out.lon = BASE_TRY(json::read_f32(f)); break;
    }
    return {};
  }));
  return out;
}

template <>
std::expected<LineSeg, Error> from_json_value<LineSeg>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"aspect", true}, {"body_a", true}, {"body_b", true}, {"lon_a", true},
                                                {"lon_b", true},  {"weight", true}, {"orb", true}};
  LineSeg out;
  BASE_TRY(json::StructReader("LineSeg", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.aspect = BASE_TRY(json::read_string(f)); break;
      case 1: out.body_a = BASE_TRY(json::read_string(f)); break;
      case 2: out.body_b = BASE_TRY(json::read_string(f)); break;
      case 3: out.lon_a = BASE_TRY(json::read_f32(f)); break;
      case 4: out.lon_b = BASE_TRY(json::read_f32(f)); break;
      case 5: out.weight = BASE_TRY(json::read_f32(f)); break;
      default: out.orb = BASE_TRY(json::read_f32(f)); break;
    }
    return {};
  }));
  return out;
}

// Index 0 is Ring, which needs an object payload with no fields, for example {"Ring": {}}. Every
// other geometry needs a newtype payload, and the default case, index 3, is Points.
template <>
std::expected<Geometry, Error> from_json_value<Geometry>(const Value& v) {
  const auto var = BASE_TRY(json::read_variant(v, tf::kGeometries));
  if (var.index == 0) {
    const Value* p = BASE_TRY(tf::payload_of(v, var, "struct variant"));
    BASE_TRY(json::StructReader("Ring", std::span<const json::FieldSpec>{})
                 .read(*p, [](std::size_t, const Value&) -> Status { return {}; }));
    return Geometry{Geometry::Ring{}};
  }
  const Value* p = BASE_TRY(tf::payload_of(v, var, "newtype variant"));
  switch (var.index) {
    case 1: return Geometry{Geometry::Angles{BASE_TRY(json::read_vec(*p, json::read_f32))}};
    case 2: return Geometry{Geometry::Lines{BASE_TRY(tf::read_list<LineSeg>(*p))}};
    default: return Geometry{Geometry::Points{BASE_TRY(tf::read_list<PointMark>(*p))}};
  }
}

// label, dignity and house carry the false flag, matching their optional types. The house is read
// as a std::uint8_t.
template <>
std::expected<Glyph, Error> from_json_value<Glyph>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"key", true}, {"label", false}, {"dignity", false},
                                                {"lon", true}, {"house", false}, {"retrograde", true}};
  Glyph out;
  BASE_TRY(json::StructReader("Glyph", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.key = BASE_TRY(json::read_string(f)); break;
      case 1: out.label = BASE_TRY(tf::read_opt_text(f)); break;
      case 2: out.dignity = BASE_TRY(tf::read_opt_text(f)); break;
      case 3: out.lon = BASE_TRY(json::read_f32(f)); break;
      case 4: out.house = BASE_TRY(json::read_optional(f, json::read_integer<std::uint8_t>)); break;
      default: out.retrograde = BASE_TRY(json::read_bool(f)); break;
    }
    return {};
  }));
  return out;
}

// The geometry is read through its own specialization, and order is read as a std::uint32_t.
template <>
std::expected<Layer, Error> from_json_value<Layer>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"geometry", true}, {"name", true},  {"glyphs", true},
                                                {"radius", true},   {"order", true}, {"kind", true}};
  Layer out;
  BASE_TRY(json::StructReader("Layer", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.geometry = BASE_TRY(from_json_value<Geometry>(f)); break;
      case 1: out.name = BASE_TRY(json::read_string(f)); break;
      case 2: out.glyphs = BASE_TRY(tf::read_list<Glyph>(f)); break;
      case 3: out.radius = BASE_TRY(json::read_f32(f)); break;
      case 4: out.order = BASE_TRY(json::read_integer<std::uint32_t>(f)); break;
      default: out.kind = BASE_TRY(from_json_value<LayerKind>(f)); break;
    }
    return {};
  }));
  return out;
}

// Index 0 is key, and the other index is title.
template <>
std::expected<OverlayMeta, Error> from_json_value<OverlayMeta>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"key", true}, {"title", true}};
  OverlayMeta out;
  BASE_TRY(json::StructReader("OverlayMeta", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    (i == 0 ? out.key : out.title) = BASE_TRY(json::read_string(f));
    return {};
  }));
  return out;
}

// orb is read as an f64, matching the plain number() the writer emits. applying is the only field
// flagged false.
template <>
std::expected<AspectSummary, Error> from_json_value<AspectSummary>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"layer", true},  {"body_a", true}, {"body_b", true},
                                                {"aspect", true}, {"orb", true},    {"applying", false}};
  AspectSummary out;
  BASE_TRY(json::StructReader("AspectSummary", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.layer = BASE_TRY(json::read_string(f)); break;
      case 1: out.body_a = BASE_TRY(json::read_string(f)); break;
      case 2: out.body_b = BASE_TRY(json::read_string(f)); break;
      case 3: out.aspect = BASE_TRY(json::read_string(f)); break;
      case 4: out.orb = BASE_TRY(json::read_f64(f)); break;
      default: out.applying = BASE_TRY(json::read_optional(f, json::read_bool)); break;
    }
    return {};
  }));
  return out;
}

// Index 0 is the list of member strings, and the other index is mean.
template <>
std::expected<UranianGroup, Error> from_json_value<UranianGroup>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"members", true}, {"mean", true}};
  UranianGroup out;
  BASE_TRY(json::StructReader("UranianGroup", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    if (i == 0)
      out.members = BASE_TRY(json::read_vec(f, json::read_string));
    else
      out.mean = BASE_TRY(json::read_f64(f));
    return {};
  }));
  return out;
}

// The direction is read by name through the RqDirection specialization.
template <>
std::expected<RqTrigger, Error> from_json_value<RqTrigger>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"directed", true},     {"target", true},     {"target_lon", true},
                                                {"directed_lon", true}, {"separation", true}, {"direction", true},
                                                {"converging", true}};
  RqTrigger out;
  BASE_TRY(json::StructReader("RqTrigger", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.directed = BASE_TRY(json::read_string(f)); break;
      case 1: out.target = BASE_TRY(json::read_string(f)); break;
      case 2: out.target_lon = BASE_TRY(json::read_f32(f)); break;
      case 3: out.directed_lon = BASE_TRY(json::read_f32(f)); break;
      case 4: out.separation = BASE_TRY(json::read_f32(f)); break;
      case 5: out.direction = BASE_TRY(from_json_value<RqDirection>(f)); break;
      default: out.converging = BASE_TRY(json::read_bool(f)); break;
    }
    return {};
  }));
  return out;
}

// The field order must match the writer, because the callback maps table positions to members.
template <>
std::expected<RenderModel, Error> from_json_value<RenderModel>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"chart_id", true},
                                                {"label", true},
                                                {"title", false},
                                                {"layers", true},
                                                {"overlays", true},
                                                {"aspect_summary", true},
                                                {"uranian_groups", true},
                                                {"rq_triggers", true},
                                                {"harmonic_spectrum", true},
                                                {"compute_ms", true},
                                                {"asc", true},
                                                {"mc", true},
                                                {"dsc", true},
                                                {"ic", true},
                                                {"latitude", true},
                                                {"longitude", true},
                                                {"harmonic", true},
                                                {"chart_kind", true}};
  RenderModel out;
  // Targets for fields 10 to 15, reached through i - 10. For example, "dsc" is field 12 and lands
  // in angles[2], which is &out.dsc. Cases 16 and 17 must stay explicit, or the default would
  // index past this array.
  float* const angles[] = {&out.asc, &out.mc, &out.dsc, &out.ic, &out.latitude, &out.longitude};
  BASE_TRY(json::StructReader("RenderModel", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    switch (i) {
      case 0: out.chart_id = BASE_TRY(quorin_model::from_json_value<quorin_model::ChartId>(f)); break;
      case 1: out.label = BASE_TRY(json::read_string(f)); break;
      case 2: out.title = BASE_TRY(tf::read_opt_text(f)); break;
      case 3: out.layers = BASE_TRY(tf::read_list<Layer>(f)); break;
      case 4: out.overlays = BASE_TRY(tf::read_list<OverlayMeta>(f)); break;
      case 5: out.aspect_summary = BASE_TRY(tf::read_list<AspectSummary>(f)); break;
      case 6: out.uranian_groups = BASE_TRY(tf::read_list<UranianGroup>(f)); break;
      case 7: out.rq_triggers = BASE_TRY(tf::read_list<RqTrigger>(f)); break;
      case 8: out.harmonic_spectrum = BASE_TRY(json::read_vec(f, json::read_f32)); break;
      case 9: out.compute_ms = BASE_TRY(json::read_integer<std::uint64_t>(f)); break;
      case 16: out.harmonic = BASE_TRY(json::read_integer<std::uint32_t>(f)); break;
      case 17: out.chart_kind = BASE_TRY(quorin_model::from_json_value<quorin_model::ChartKind>(f)); break;
      default: *angles[i - 10] = BASE_TRY(json::read_f32(f)); break;
    }
    return {};
  }));
  return out;
}

// Channel i of the table is stored through channels[i].
template <>
std::expected<draw::Rgba, Error> from_json_value<draw::Rgba>(const Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"r", true}, {"g", true}, {"b", true}, {"a", true}};
  draw::Rgba out;
  float* const channels[] = {&out.r, &out.g, &out.b, &out.a};
  BASE_TRY(json::StructReader("Rgba", kFields).read(v, [&](std::size_t i, const Value& f) -> Status {
    *channels[i] = BASE_TRY(json::read_f32(f));
    return {};
  }));
  return out;
}

// Every command needs an object payload, so a bare name such as "Circle" fails with "expected
// struct variant".
template <>
std::expected<draw::DrawCommand, Error> from_json_value<draw::DrawCommand>(const Value& v) {
  using draw::DrawCommand;
  const auto var = BASE_TRY(json::read_variant(v, tf::kCommands));
  const Value& p = *BASE_TRY(tf::payload_of(v, var, "struct variant"));
  // Each variant's fields in declaration order; `read` stores field i of the text.
  const auto read = [&](std::string_view name, std::span<const json::FieldSpec> fields, auto&& field) -> Status {
    return json::StructReader(name, fields).read(p, field);
  };
  switch (var.index) {
    case 0: {
      static constexpr json::FieldSpec kFields[] = {{"cx", true},           {"cy", true},      {"r", true},
                                                    {"stroke_width", true}, {"stroke", false}, {"fill", false}};
      DrawCommand::Circle c;
      // Indexes 0 to 3 are numbers, 4 is stroke and 5 is fill.
      float* const nums[] = {&c.cx, &c.cy, &c.r, &c.stroke_width};
      BASE_TRY(read("Circle", kFields, [&](std::size_t i, const Value& f) -> Status {
        if (i < 4)
          *nums[i] = BASE_TRY(json::read_f32(f));
        else
          (i == 4 ? c.stroke : c.fill) = BASE_TRY(tf::read_opt_rgba(f));
        return {};
      }));
      return DrawCommand{std::move(c)};
    }
    case 1: {
      static constexpr json::FieldSpec kFields[] = {{"x1", true},    {"y1", true},    {"x2", true},   {"y2", true},
                                                    {"color", true}, {"width", true}, {"dash", false}};
      DrawCommand::Line l;
      // The default case handles indexes 0 to 3; the other fields have their own cases.
      float* const nums[] = {&l.x1, &l.y1, &l.x2, &l.y2};
      BASE_TRY(read("Line", kFields, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
          case 4: l.color = BASE_TRY(from_json_value<draw::Rgba>(f)); break;
          case 5: l.width = BASE_TRY(json::read_f32(f)); break;
          case 6: l.dash = BASE_TRY(json::read_optional(f, tf::read_point)); break;
          default: *nums[i] = BASE_TRY(json::read_f32(f)); break;
        }
        return {};
      }));
      return DrawCommand{std::move(l)};
    }
    case 2: {
      static constexpr json::FieldSpec kFields[] = {{"anchor", true}, {"x", true},     {"y", true},
                                                    {"size", true},   {"color", true}, {"text", true}};
      DrawCommand::Text t;
      // Slot 0 is null because index 0, anchor, has its own case. The default case is reached only
      // for indexes 1 to 3.
      float* const nums[] = {nullptr, &t.x, &t.y, &t.size};
      BASE_TRY(read("Text", kFields, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
          case 0: t.anchor = BASE_TRY(from_json_value<draw::TextAnchor>(f)); break;
          case 4: t.color = BASE_TRY(from_json_value<draw::Rgba>(f)); break;
          case 5: t.text = BASE_TRY(json::read_string(f)); break;
          default: *nums[i] = BASE_TRY(json::read_f32(f)); break;
        }
        return {};
      }));
      return DrawCommand{std::move(t)};
    }
    case 3: {
      // Fill comes before stroke here, the reverse of Path, matching the order in which the
      // Polygon writer emits them.
      static constexpr json::FieldSpec kFields[] = {
          {"stroke_width", true}, {"fill", false}, {"stroke", false}, {"points", true}};
      DrawCommand::Polygon g;
      BASE_TRY(read("Polygon", kFields, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
          case 0: g.stroke_width = BASE_TRY(json::read_f32(f)); break;
          case 1: g.fill = BASE_TRY(tf::read_opt_rgba(f)); break;
          case 2: g.stroke = BASE_TRY(tf::read_opt_rgba(f)); break;
          default: g.points = BASE_TRY(json::read_vec(f, tf::read_point)); break;
        }
        return {};
      }));
      return DrawCommand{std::move(g)};
    }
    case 4: {
      static constexpr json::FieldSpec kFields[] = {
          {"stroke_width", true}, {"stroke", false}, {"fill", false}, {"d", true}};
      DrawCommand::Path d;
      BASE_TRY(read("Path", kFields, [&](std::size_t i, const Value& f) -> Status {
        switch (i) {
          case 0: d.stroke_width = BASE_TRY(json::read_f32(f)); break;
          case 1: d.stroke = BASE_TRY(tf::read_opt_rgba(f)); break;
          case 2: d.fill = BASE_TRY(tf::read_opt_rgba(f)); break;
          default: d.d = BASE_TRY(json::read_string(f)); break;
        }
        return {};
      }));
      return DrawCommand{std::move(d)};
    }
    default: {
      static constexpr json::FieldSpec kFields[] = {
          {"cx", true}, {"cy", true}, {"r", true}, {"inner", true}, {"outer", true}};
      DrawCommand::RadialGradient g;
      // Indexes 0 to 2 are numbers, 3 is inner and 4 is outer.
      float* const nums[] = {&g.cx, &g.cy, &g.r};
      BASE_TRY(read("RadialGradient", kFields, [&](std::size_t i, const Value& f) -> Status {
        if (i < 3)
          *nums[i] = BASE_TRY(json::read_f32(f));
        else
          (i == 3 ? g.inner : g.outer) = BASE_TRY(from_json_value<draw::Rgba>(f));
        return {};
      }));
      return DrawCommand{std::move(g)};
    }
  }
}

// A single bad command fails the whole list.
template <>
std::expected<std::vector<draw::DrawCommand>, Error> from_json_value<std::vector<draw::DrawCommand>>(const Value& v) {
  return tf::read_list<draw::DrawCommand>(v);
}

}  // namespace quorin_render
