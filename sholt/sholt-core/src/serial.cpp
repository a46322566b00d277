/*
 * Reads and writes the configuration records as JSON through per-type field tables. Each record
 * type has a describe overload listing its keys, the members they fill and whether a reading needs
 * them. Codec<T> for any described type walks that table and hands each member to the Codec of the
 * member's own type. Strings, numbers, enums, optionals, containers, widget properties and nested
 * records all recurse through this one scheme. The public from_value and write for each listed
 * type are thin wrappers generated by the macro at the end.
 */
#include "sholt_core/serial.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <span>
#include <tuple>
#include <type_traits>

#include "base/json_record.hpp"
#include "base/result.hpp"
#include "formik/serial.hpp"

namespace sholt_core {

namespace json = base::json;
using json::Done;
using json::FieldSpec;
using json::put;
using json::Read;
using json::StructReader;
using json::Value;
using json::Writer;

namespace {

// ---------------------------------------------------------------------------------------------
// The records as tables. A record's JSON form follows its table: the keys in this order when
// written, the elements in this order when read from an array. A record and its wire twin list
// what they have in common once, in a table over the record type.

// A field: its key, the member it fills, and whether a reading must find it.
template <class T, class M>
struct Slot {
  std::string_view key;
  // A pointer to member, so one slot both reads into and writes from the same field of any T
  // object.
  M T::* member;
  // Only reading consults this; writing puts out every slot regardless.
  bool required;
};

// required defaults to true. In the tables below, only output, timezone, menu_style and dravo_key
// are optional.
template <class T, class M>
constexpr Slot<T, M> slot(std::string_view key, M T::* member, bool required = true) {
  return {key, member, required};
}

// A record's name as its errors give it ("struct Surface"), and its fields.
template <class Fields>
struct Record {
  std::string_view name;
  Fields fields;
};

// Keeps the slot tuple's exact types, so each member is decoded with its own Codec, chosen at
// compile time.
template <class... S>
constexpr Record<std::tuple<S...>> record(std::string_view name, std::tuple<S...> fields) {
  return {name, fields};
}

// Shared by WidgetSpec and WireWidget, so editing it changes both JSON forms at once; W needs
// members named kind and props.
template <class W>
constexpr auto widget_fields() {
  return std::tuple{slot("kind", &W::kind), slot("props", &W::props)};
}

// SidebarTab appends aux_flag to these fields, while WireTab uses them alone, so a SidebarTab's
// JSON is a WireTab's plus one trailing key.
template <class T>
constexpr auto tab_fields() {
  return std::tuple{slot("icon", &T::icon), slot("label", &T::label), slot("widget", &T::widget)};
}

template <class C>
constexpr auto card_fields() {
  return std::tuple{slot("widgets", &C::widgets), slot("title", &C::title), slot("placement", &C::placement)};
}

// A surface's contents up to its output, the texts with a named default staying optional.
template <class S>
constexpr auto content_fields() {
  // output is the one optional key here; left, center, right and cards must be present when
  // reading.
  return std::tuple{slot("left", &S::left), slot("center", &S::center), slot("right", &S::right),
                    slot("cards", &S::cards), slot("output", &S::output, false)};
}

// These are pointers to SurfaceShape members. Applying them to Surface and WireSurface objects
// requires each of those types to have SurfaceShape as an accessible, unambiguous base.
constexpr auto size_fields() {
  using S = SurfaceShape;
  return std::tuple{slot("thickness", &S::thickness), slot("padding", &S::padding),        slot("gap", &S::gap),
                    slot("opacity", &S::opacity),     slot("radius", &S::radius),          slot("margin", &S::margin),
                    slot("aux_size", &S::aux_size),   slot("panel_width", &S::panel_width)};
}

constexpr auto place_fields() {
  // anchor and kind close both surface tables, so they are the last keys written for either form.
  return std::tuple{slot("anchor", &SurfaceShape::anchor), slot("kind", &SurfaceShape::kind)};
}

template <class C>
constexpr auto config_fields() {
  return std::tuple{slot("general", &C::general), slot("surfaces", &C::surfaces)};
}

// Each describe overload, found through type_identity, both marks a type as Described and fixes
// the record name and key order used in its errors and output.
constexpr auto describe(std::type_identity<EnergiaCfg>) {
  using E = EnergiaCfg;
  return record("EnergiaCfg",
                std::tuple{slot("lista", &E::lista), slot("valor_a", &E::valor_a), slot("valor_b", &E::valor_b),
                           slot("valor_c", &E::valor_c), slot("cuenta", &E::cuenta), slot("flag_a", &E::flag_a),
                           slot("flag_b", &E::flag_b)});
}

constexpr auto describe(std::type_identity<Localidad>) {
  return record("Localidad", std::tuple{slot("nombre", &Localidad::nombre), slot("coords", &Localidad::coords)});
}

constexpr auto describe(std::type_identity<UbicacionCfg>) {
  return record("UbicacionCfg", std::tuple{slot("localidades", &UbicacionCfg::localidades)});
}

// A General reading missing any key other than timezone, menu_style and dravo_key fails.
constexpr auto describe(std::type_identity<General>) {
  using G = General;
  return record("General", std::tuple{slot("timezone", &G::timezone, false),
                                      slot("aux_text", &G::aux_text),
                                      slot("menu_style", &G::menu_style, false),
                                      slot("dravo_bg", &G::dravo_bg),
                                      slot("dravo_key", &G::dravo_key, false),
                                      slot("clock_font", &G::clock_font),
                                      slot("date_font", &G::date_font),
                                      slot("aux_list", &G::aux_list),
                                      slot("energia", &G::energia),
                                      slot("ubicacion", &G::ubicacion),
                                      slot("aux_a", &G::aux_a),
                                      slot("aux_b", &G::aux_b),
                                      slot("dravo_height", &G::dravo_height),
                                      slot("dravo_width", &G::dravo_width),
                                      slot("clock_size", &G::clock_size),
                                      slot("date_size", &G::date_size),
                                      slot("dientes_outside", &G::dientes_outside),
                                      slot("docked", &G::docked),
                                      slot("diente_dos_pasos", &G::diente_dos_pasos),
                                      slot("clock_digital", &G::clock_digital),
                                      slot("fantasmas_en_input", &G::fantasmas_en_input),
                                      slot("dientes_animados", &G::dientes_animados)});
}

constexpr auto describe(std::type_identity<WidgetSpec>) { return record("WidgetSpec", widget_fields<WidgetSpec>()); }
constexpr auto describe(std::type_identity<WireWidget>) { return record("WireWidget", widget_fields<WireWidget>()); }

constexpr auto describe(std::type_identity<SidebarTab>) {
  return record("SidebarTab",
                std::tuple_cat(tab_fields<SidebarTab>(), std::tuple{slot("aux_flag", &SidebarTab::aux_flag)}));
}
constexpr auto describe(std::type_identity<WireTab>) { return record("WireTab", tab_fields<WireTab>()); }

constexpr auto describe(std::type_identity<FloatingCard>) {
  return record("FloatingCard", card_fields<FloatingCard>());
}
constexpr auto describe(std::type_identity<WireCard>) { return record("WireCard", card_fields<WireCard>()); }

// What a surface keeps between its sizes and its place, in the stored order: the dock options
// with the switches the wire also carries (autohide, aux_flag) among them.
constexpr auto surface_dock_fields() {
  using S = Surface;
  return std::tuple{slot("dock_icon", &S::dock_icon),
                    slot("dock_zoom", &S::dock_zoom),
                    slot("dock_zoom_radius", &S::dock_zoom_radius),
                    slot("dock_align", &S::dock_align),
                    slot("enabled", &S::enabled),
                    slot("autohide", &S::autohide),
                    slot("dock_dodge", &S::dock_dodge),
                    slot("aux_flag", &S::aux_flag),
                    slot("dock_reveal", &S::dock_reveal),
                    slot("dock_hide_on_input", &S::dock_hide_on_input),
                    slot("dock_windows", &S::dock_windows),
                    slot("dock_group", &S::dock_group),
                    slot("dock_labels", &S::dock_labels),
                    slot("dock_encaje", &S::dock_encaje),
                    slot("dock_bandeja", &S::dock_bandeja),
                    slot("reserve", &S::reserve),
                    slot("aux_override", &S::aux_override),
                    slot("tabs_source", &S::tabs_source),
                    slot("dock_indicator", &S::dock_indicator)};
}

// Stored key order is name, contents, aux_list, tabs, tabs_extra, dock_apps, the sizes, the dock
// options and switches, and then anchor and kind.
constexpr auto describe(std::type_identity<Surface>) {
  using S = Surface;
  return record("Surface",
                std::tuple_cat(std::tuple{slot("name", &S::name)}, content_fields<S>(),
                               std::tuple{slot("aux_list", &S::aux_list), slot("tabs", &S::tabs),
                                          slot("tabs_extra", &S::tabs_extra), slot("dock_apps", &S::dock_apps)},
                               size_fields(), surface_dock_fields(), place_fields()));
}

// The wire form drops name, aux_list, tabs_extra and dock_apps. Of surface_dock_fields it keeps
// only autohide and aux_flag, placed between the sizes and the place.
constexpr auto describe(std::type_identity<WireSurface>) {
  using S = WireSurface;
  return record(
      "WireSurface",
      std::tuple_cat(content_fields<S>(), std::tuple{slot("tabs", &S::tabs)}, size_fields(),
                     std::tuple{slot("autohide", &S::autohide), slot("aux_flag", &S::aux_flag)}, place_fields()));
}

constexpr auto describe(std::type_identity<ReglaAviso>) {
  using A = ReglaAviso;
  return record("ReglaAviso",
                std::tuple{slot("nombre", &A::nombre), slot("destacada", &A::destacada), slot("activa", &A::activa)});
}

constexpr auto describe(std::type_identity<Avisos>) {
  return record("Avisos", std::tuple{slot("reglas", &Avisos::reglas)});
}

constexpr auto describe(std::type_identity<Vigilancia>) {
  using V = Vigilancia;
  return record("Vigilancia", std::tuple{slot("vigila_0", &V::vigila_0), slot("vigila_1", &V::vigila_1),
                                         slot("vigila_2", &V::vigila_2), slot("vigila_3", &V::vigila_3),
                                         slot("vigila_4", &V::vigila_4), slot("vigila_5", &V::vigila_5),
                                         slot("vigila_6", &V::vigila_6), slot("vigila_7", &V::vigila_7)});
}

// Config adds avisos and vigilancia after the general and surfaces it shares with WireConfig,
// which has only those two.
constexpr auto describe(std::type_identity<Config>) {
  return record("Config", std::tuple_cat(config_fields<Config>(), std::tuple{slot("avisos", &Config::avisos),
                                                                             slot("vigilancia", &Config::vigilancia)}));
}
constexpr auto describe(std::type_identity<WireConfig>) { return record("WireConfig", config_fields<WireConfig>()); }

// Any type with a describe overload takes the record Codec below; the other Codec specializations
// cover member types without one.
template <class T>
concept Described = requires { describe(std::type_identity<T>{}); };

// The small enumerations by their id texts.
struct EnumNames {
  std::string_view name;
  std::span<const std::string_view> names;
};

// Each array lists names in enumerator order. The writer indexes it by the enum's numeric value,
// so an Anchor of value 1 writes "bottom". Reordering an enum or its array changes what is written
// and read.
constexpr std::array<std::string_view, 5> kind_names{"bar", "panel", "dock", "sidebar", "background"};
constexpr std::array<std::string_view, 4> anchor_names{"top", "bottom", "left", "right"};
constexpr std::array<std::string_view, 3> indicator_names{"dot", "bar", "none"};
constexpr std::array<std::string_view, 2> encaje_names{"dentro", "encima"};
constexpr std::array<std::string_view, 2> reveal_names{"hover", "corner"};
constexpr std::array<std::string_view, 2> tabs_source_names{"propias", "aplicaciones"};
constexpr std::array<std::string_view, 5> estado_names{"pendiente", "en_curso", "terminada", "fallida", "cancelada"};
// Names of Prop's alternatives in variant order. The variant index picks the key on writing, and
// the read index picks the payload kind, so index 2 is "Float".
constexpr std::array<std::string_view, 4> prop_names{"Bool", "Int", "Float", "Text"};

constexpr EnumNames enum_names(std::type_identity<SurfaceKind>) { return {"SurfaceKind", kind_names}; }
constexpr EnumNames enum_names(std::type_identity<Anchor>) { return {"Anchor", anchor_names}; }
constexpr EnumNames enum_names(std::type_identity<DockIndicator>) { return {"DockIndicator", indicator_names}; }
constexpr EnumNames enum_names(std::type_identity<DockEncaje>) { return {"DockEncaje", encaje_names}; }
constexpr EnumNames enum_names(std::type_identity<DockReveal>) { return {"DockReveal", reveal_names}; }
constexpr EnumNames enum_names(std::type_identity<TabsSource>) { return {"TabsSource", tabs_source_names}; }
constexpr EnumNames enum_names(std::type_identity<progreso::EstadoTransferencia>) {
  return {"EstadoTransferencia", estado_names};
}

// ---------------------------------------------------------------------------------------------
// How a member is read and written, by its type.

template <class M>
struct Codec;

template <>
struct Codec<std::string> {
  static Read<std::string> read(const Value& v) { return json::read_string(v); }
  static void write(Writer& w, const std::string& s) { w.string(s); }
};

template <>
struct Codec<bool> {
  static Read<bool> read(const Value& v) { return json::read_bool(v); }
  static void write(Writer& w, bool b) { w.boolean(b); }
};

template <>
struct Codec<double> {
  static Read<double> read(const Value& v) { return json::read_f64(v); }
  static void write(Writer& w, double d) { w.number(d); }
};

// A 32-bit float: a number that fits the float range (a larger one is refused, not made
// infinite), written with its own shortest digits (0.62, not 0.6200000047683716).
template <>
struct Codec<float> {
  // Example: 1e39 is refused, while 3.4e38 becomes the nearest float.
  static Read<float> read(const Value& v) {
    if (!v.is_number()) return std::unexpected(json::invalid_type(v, "f32"));
    double d = v.as_number().as_f64();
    if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
      return std::unexpected(json::invalid_value(v, "f32"));
    return static_cast<float>(d);
  }
  static void write(Writer& w, float f) {
    // If to_chars fails, d keeps the plain widened value; infinities and NaN skip the shortening
    // step.
    double d = f;
    if (std::isfinite(f)) {
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
      if (ec == std::errc()) std::from_chars(buf, end, d);
    }
    w.number(d);
  }
};

template <std::integral I>
  requires(!std::same_as<I, bool>)
struct Codec<I> {
  // bool is left out so that it keeps its own specialization and is written as true or false.
  static Read<I> read(const Value& v) { return json::read_integer<I>(v); }
  static void write(Writer& w, I i) { w.integer(i); }
};

template <class E>
  requires std::is_enum_v<E>
struct Codec<E> {
  // Built at compile time; an enum type with no enum_names overload fails to compile here.
  static constexpr EnumNames names = enum_names(std::type_identity<E>{});
  static Read<E> read(const Value& v) { return json::read_unit_enum<E>(v, names.name, names.names); }
  static void write(Writer& w, E e) { w.string(names.names[static_cast<std::size_t>(e)]); }
};

template <class X>
struct Codec<std::optional<X>> {
  static Read<std::optional<X>> read(const Value& v) { return json::read_optional(v, Codec<X>::read); }
  static void write(Writer& w, const std::optional<X>& x) {
    // An empty optional is written as null, so optional members still appear as keys in the
    // output.
    if (x)
      Codec<X>::write(w, *x);
    else
      w.null();
  }
};

template <class X>
struct Codec<std::vector<X>> {
  static Read<std::vector<X>> read(const Value& v) { return json::read_vec(v, Codec<X>::read); }
  static void write(Writer& w, const std::vector<X>& items) {
    w.begin_array();
    for (const X& x : items) Codec<X>::write(w, x);
    w.end_array();
  }
};

template <class X, std::size_t N>
struct Codec<std::array<X, N>> {
  static Read<std::array<X, N>> read(const Value& v) { return json::read_array<X, N>(v, Codec<X>::read); }
  static void write(Writer& w, const std::array<X, N>& items) {
    w.begin_array();
    for (const X& x : items) Codec<X>::write(w, x);
    w.end_array();
  }
};

// A property's value as it stands in both forms (an integer, 3, or 80.0 for a float).
struct ScalarWriter {
  Writer& w;
  void operator()(const Prop::Bool& x) const { w.boolean(x.value); }
  void operator()(const Prop::Int& x) const { w.integer(x.value); }
  void operator()(const Prop::Float& x) const { w.number(x.value); }  // integral values get ".0"
  void operator()(const Prop::Text& x) const { w.string(x.value); }
};

// A wire property names its kind: {"Int": 3}.
template <>
struct Codec<WireProp> {
  static Read<WireProp> read(const Value& v) {
    // The property is externally tagged. read_enum finds which of the four names is the key, and
    // payload_of takes the value under it. formik::value_from_payload then builds the Prop that
    // to_wire converts.
    auto var = BASE_TRY(json::read_enum(v, "WireProp", prop_names));
    const Value* payload = BASE_TRY(json::payload_of(v, var, "newtype variant"));
    return *to_wire(BASE_TRY(formik::value_from_payload(var.index, *payload)));  // one of the four kinds
  }
  static void write(Writer& w, const WireProp& p) {
    w.begin_object();
    // The key is the alternative's name by variant index; for example, a Float of 80 writes
    // {"Float": 80.0}.
    w.key(prop_names[p.data.index()]);
    std::visit(ScalarWriter{w}, p.data);
    w.end_object();
  }
};

// A wire widget's property: [name, value].
template <>
struct Codec<std::pair<std::string, WireProp>> {
  static Read<std::pair<std::string, WireProp>> read(const Value& v) {
    // Example: ["max", {"Float": 70.0}]. Any array length other than 2 is refused with an error
    // naming the length found.
    if (!v.is_array()) return std::unexpected(json::invalid_type(v, "a tuple of size 2"));
    const json::Array& a = v.as_array();
    if (a.size() != 2)
      return std::unexpected(
          json::error_after(v, "invalid length " + std::to_string(a.size()) + ", expected a tuple of size 2"));
    auto name = json::read_string(a[0]);
    if (!name) return std::unexpected(name.error());
    auto value = Codec<WireProp>::read(a[1]);
    if (!value) return std::unexpected(value.error());
    return std::pair(std::move(*name), std::move(*value));
  }
  static void write(Writer& w, const std::pair<std::string, WireProp>& p) {
    w.begin_array();
    w.string(p.first);
    Codec<WireProp>::write(w, p.second);
    w.end_array();
  }
};

// A widget's properties: a map of plain JSON values (an integer is Int, any other number Float).
template <>
struct Codec<std::map<std::string, Prop>> {
  // Untagged: the JSON type alone picks the alternative. 3 and -3 become Int and 2.5 becomes
  // Float. A positive integer above INT64_MAX, such as 9223372036854775808, also becomes Float
  // instead of wrapping. Null, arrays and objects are errors.
  static Read<Prop> read_prop(const Value& v) {
    switch (v.kind()) {
      case json::Kind::Bool: return Prop(Prop::Bool{v.as_bool()});
      case json::Kind::String: return Prop(Prop::Text{v.as_string()});
      case json::Kind::Number: {
        const json::Number& n = v.as_number();
        if (n.type == json::Number::Type::NegInt) return Prop(Prop::Int{n.i});
        if (n.type == json::Number::Type::PosInt && n.u <= static_cast<std::uint64_t>(INT64_MAX))
          return Prop(Prop::Int{static_cast<std::int64_t>(n.u)});
        return Prop(Prop::Float{n.as_f64()});
      }
      default: return std::unexpected(json::error_after(v, "data did not match any variant of untagged enum Prop"));
    }
  }
  static Read<std::map<std::string, Prop>> read(const Value& v) {
    return json::read_map(v, [](const json::Member& m) { return read_prop(m.value); });
  }
  static void write(Writer& w, const std::map<std::string, Prop>& props) {
    // std::map iterates in key order, so properties are written sorted by name whatever order they
    // were read in.
    w.begin_object();
    for (const auto& [name, p] : props) {
      auto scalar = to_wire(p);
      if (!scalar) continue;  // no widget reads the other kinds
      w.key(name);
      std::visit(ScalarWriter{w}, scalar->data);
    }
    w.end_object();
  }
};

// A record through its table.
template <Described T>
struct Codec<T> {
  static constexpr auto table = describe(std::type_identity<T>{});

  static Read<T> read(const Value& v) {
    // Built once per record type: one FieldSpec per slot, holding its key and required flag in
    // table order. The reader names a field by its position in this array.
    static constexpr auto specs = std::apply(
        [](const auto&... s) { return std::array<FieldSpec, sizeof...(s)>{FieldSpec{s.key, s.required}...}; },
        table.fields);
    // Reading starts from a default-constructed T and assigns a member only when StructReader
    // calls back with that member's index.
    T out;
    auto r = StructReader(table.name, specs).read(v, [&](std::size_t i, const Value& f) {
      Done done;
      std::size_t at = 0;
      // The fold walks the slots with a running position and short-circuits at the one equal to i,
      // so only that member is decoded; for SidebarTab, i = 3 reaches aux_flag.
      std::apply([&](const auto&... s) { ((at++ == i && (done = read_into(out.*s.member, f), true)) || ...); },
                 table.fields);
      return done;
    });
    return json::done_or(std::move(r), std::move(out));
  }

  static void write(Writer& w, const T& x) {
    w.begin_object();
    // Every slot is written in table order, required or not, so the output's key order equals the
    // table's.
    std::apply([&](const auto&... s) { (write_member(w, s.key, x.*s.member), ...); }, table.fields);
    w.end_object();
  }

 private:
  template <class M>
  static Done read_into(M& dst, const Value& v) {
    // Decoding by the member's own type recurses: a vector of WidgetSpec goes through the vector
    // codec and then back into this record codec.
    return put(dst, Codec<M>::read(v));
  }
  template <class M>
  static void write_member(Writer& w, std::string_view key, const M& value) {
    w.key(key);
    Codec<M>::write(w, value);
  }
};

}  // namespace

// Gives each type named by SHOLT_CORE_SERIAL_TYPES its exported from_value specialization and
// write overload, both forwarding to Codec. The macro is undefined right after, so it stays local
// to this file.
#define SHOLT_CORE_SERIAL(T)              \
  template <>                             \
  Read<T> from_value<T>(const Value& v) { \
    return Codec<T>::read(v);             \
  }                                       \
  void write(Writer& w, const T& value) { Codec<T>::write(w, value); }
SHOLT_CORE_SERIAL_TYPES(SHOLT_CORE_SERIAL)
#undef SHOLT_CORE_SERIAL

}  // namespace sholt_core
