#include "sholt_core/serial.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace sholt_core {

namespace json = base::json;
using json::Error;
using json::FieldSpec;
using json::StructReader;
using json::Value;
using json::Writer;
template <class T>
using R = std::expected<T, Error>;
using Done = std::expected<void, Error>;

namespace {

template <class T>
Done put(T& dst, R<T> r) {
  if (!r) return std::unexpected(std::move(r).error());
  dst = std::move(*r);
  return {};
}

template <class T>
R<T> done_or(Done r, T&& out) {
  if (!r) return std::unexpected(std::move(r).error());
  return std::forward<T>(out);
}

R<std::string> read_str(const Value& v) { return json::read_string(v); }
R<bool> read_flag(const Value& v) { return json::read_bool(v); }
R<std::vector<std::string>> read_strs(const Value& v) { return json::read_vec(v, read_str); }
R<std::optional<std::string>> read_opt_str(const Value& v) { return json::read_optional(v, read_str); }
R<std::optional<bool>> read_opt_bool(const Value& v) { return json::read_optional(v, read_flag); }

// A 32-bit float: a number that fits the float range (a larger one is refused, not made infinite).
R<float> read_float(const Value& v) {
  if (!v.is_number()) return std::unexpected(json::invalid_type(v, "f32"));
  double d = v.as_number().as_f64();
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
    return std::unexpected(json::invalid_value(v, "f32"));
  return static_cast<float>(d);
}

template <class T, std::size_t N, class F>
R<std::array<T, N>> read_array(const Value& v, F&& elem) {
  const std::string expected = "an array of length " + std::to_string(N);
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, expected));
  const json::Array& a = v.as_array();
  if (a.size() != N) return std::unexpected(json::error_after(v, "invalid length " + std::to_string(a.size()) + ", expected " + expected));
  std::array<T, N> out{};
  for (std::size_t i = 0; i < N; ++i)
    if (auto r = put(out[i], elem(a[i])); !r) return std::unexpected(r.error());
  return out;
}

// Variant names of the small enumerations: their id texts.
template <class E, std::size_t N>
R<E> read_unit_enum(const Value& v, std::string_view name, const std::array<std::string_view, N>& names) {
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, "enum " + std::string(name)));
  auto idx = json::read_unit_variant(v, names);
  if (!idx) return std::unexpected(idx.error());
  return static_cast<E>(*idx);
}

constexpr std::array<std::string_view, 5> kind_names{"bar", "panel", "dock", "sidebar", "background"};
constexpr std::array<std::string_view, 4> anchor_names{"top", "bottom", "left", "right"};
constexpr std::array<std::string_view, 3> indicator_names{"dot", "bar", "none"};
constexpr std::array<std::string_view, 2> encaje_names{"dentro", "encima"};
constexpr std::array<std::string_view, 2> reveal_names{"hover", "corner"};
constexpr std::array<std::string_view, 2> tabs_source_names{"propias", "aplicaciones"};
constexpr std::array<std::string_view, 5> estado_names{"pendiente", "en_curso", "terminada", "fallida", "cancelada"};
constexpr std::array<std::string_view, 4> prop_names{"Bool", "Int", "Float", "Text"};

R<SurfaceKind> read_kind(const Value& v) { return read_unit_enum<SurfaceKind>(v, "SurfaceKind", kind_names); }
R<Anchor> read_anchor(const Value& v) { return read_unit_enum<Anchor>(v, "Anchor", anchor_names); }

template <class T>
R<T> read_record(const Value& v);  // the specialisations below

template <class T>
auto reader() {
  return [](const Value& v) { return read_record<T>(v); };
}

// A widget property: the JSON value itself (an integer is Int, any other number Float).
R<Prop> read_prop(const Value& v) {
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

R<std::map<std::string, Prop>> read_props(const Value& v) {
  if (!v.is_object()) return std::unexpected(json::invalid_type(v, "a map"));
  std::map<std::string, Prop> out;
  for (const json::Member& m : v.as_object()) {
    auto p = read_prop(m.value);
    if (!p) return std::unexpected(p.error());
    out.insert_or_assign(m.key, std::move(*p));  // a name given twice keeps its last value
  }
  return out;
}

R<WireProp> read_wire_prop(const Value& v) {
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, "enum WireProp"));
  auto var = json::read_variant(v, prop_names);
  if (!var) return std::unexpected(var.error());
  if (!var->payload) return std::unexpected(json::error_after(v, "invalid type: unit variant, expected newtype variant"));
  const Value& x = *var->payload;
  auto as = [&]<class Alt>(auto r, std::type_identity<Alt>) -> R<WireProp> {
    if (!r) return std::unexpected(std::move(r).error());
    return WireProp(Alt{std::move(*r)});
  };
  switch (var->index) {
    case 0: return as(read_flag(x), std::type_identity<WireProp::Bool>{});
    case 1: return as(json::read_integer<std::int64_t>(x), std::type_identity<WireProp::Int>{});
    case 2: return as(json::read_f64(x), std::type_identity<WireProp::Float>{});
    default: return as(read_str(x), std::type_identity<WireProp::Text>{});
  }
}

R<std::pair<std::string, WireProp>> read_wire_pair(const Value& v) {
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, "a tuple of size 2"));
  const json::Array& a = v.as_array();
  if (a.size() != 2) return std::unexpected(json::error_after(v, "invalid length " + std::to_string(a.size()) + ", expected a tuple of size 2"));
  auto name = read_str(a[0]);
  if (!name) return std::unexpected(name.error());
  auto value = read_wire_prop(a[1]);
  if (!value) return std::unexpected(value.error());
  return std::pair(std::move(*name), std::move(*value));
}

template <>
R<EnergiaCfg> read_record<EnergiaCfg>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"lista", true},  {"valor_a", true}, {"valor_b", true}, {"valor_c", true},
                                         {"cuenta", true}, {"flag_a", true},  {"flag_b", true}};
  EnergiaCfg o;
  auto r = StructReader("EnergiaCfg", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.lista, read_strs(f));
      case 1: return put(o.valor_a, json::read_f64(f));
      case 2: return put(o.valor_b, json::read_f64(f));
      case 3: return put(o.valor_c, json::read_f64(f));
      case 4: return put(o.cuenta, json::read_integer<std::int64_t>(f));
      case 5: return put(o.flag_a, read_flag(f));
      default: return put(o.flag_b, read_flag(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<Localidad> read_record<Localidad>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"nombre", true}, {"coords", true}};
  Localidad o;
  auto r = StructReader("Localidad", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    if (i == 0) return put(o.nombre, read_str(f));
    return put(o.coords, read_array<double, 2>(f, json::read_f64));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<UbicacionCfg> read_record<UbicacionCfg>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"localidades", true}};
  UbicacionCfg o;
  auto r = StructReader("UbicacionCfg", fields).read(v, [&](std::size_t, const Value& f) {
    return put(o.localidades, json::read_vec(f, reader<Localidad>()));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<General> read_record<General>(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"timezone", false},       {"aux_text", true},        {"menu_style", false},      {"dravo_bg", true},
      {"dravo_key", false},      {"clock_font", true},      {"date_font", true},        {"aux_list", true},
      {"energia", true},         {"ubicacion", true},       {"aux_a", true},            {"aux_b", true},
      {"dravo_height", true},    {"dravo_width", true},     {"clock_size", true},       {"date_size", true},
      {"dientes_outside", true}, {"docked", true},          {"diente_dos_pasos", true}, {"clock_digital", true},
      {"fantasmas_en_input", true}, {"dientes_animados", true}};
  General o;  // the three optional texts keep their defaults when missing
  auto r = StructReader("General", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.timezone, read_str(f));
      case 1: return put(o.aux_text, read_str(f));
      case 2: return put(o.menu_style, read_str(f));
      case 3: return put(o.dravo_bg, read_str(f));
      case 4: return put(o.dravo_key, read_str(f));
      case 5: return put(o.clock_font, read_str(f));
      case 6: return put(o.date_font, read_str(f));
      case 7: return put(o.aux_list, read_strs(f));
      case 8: return put(o.energia, read_record<EnergiaCfg>(f));
      case 9: return put(o.ubicacion, read_record<UbicacionCfg>(f));
      case 10: return put(o.aux_a, json::read_integer<std::int32_t>(f));
      case 11: return put(o.aux_b, json::read_integer<std::int32_t>(f));
      case 12: return put(o.dravo_height, read_float(f));
      case 13: return put(o.dravo_width, read_float(f));
      case 14: return put(o.clock_size, read_float(f));
      case 15: return put(o.date_size, read_float(f));
      case 16: return put(o.dientes_outside, read_flag(f));
      case 17: return put(o.docked, read_flag(f));
      case 18: return put(o.diente_dos_pasos, read_flag(f));
      case 19: return put(o.clock_digital, read_flag(f));
      case 20: return put(o.fantasmas_en_input, read_flag(f));
      default: return put(o.dientes_animados, read_flag(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<WidgetSpec> read_record<WidgetSpec>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"kind", true}, {"props", true}};
  WidgetSpec o;
  auto r = StructReader("WidgetSpec", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    return i == 0 ? put(o.kind, read_str(f)) : put(o.props, read_props(f));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<SidebarTab> read_record<SidebarTab>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"icon", true}, {"label", true}, {"widget", true}, {"aux_flag", true}};
  SidebarTab o;
  auto r = StructReader("SidebarTab", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.icon, read_str(f));
      case 1: return put(o.label, read_str(f));
      case 2: return put(o.widget, read_record<WidgetSpec>(f));
      default: return put(o.aux_flag, read_flag(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<FloatingCard> read_record<FloatingCard>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"widgets", true}, {"title", true}, {"placement", true}};
  FloatingCard o;
  auto r = StructReader("FloatingCard", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.widgets, json::read_vec(f, reader<WidgetSpec>()));
      case 1: return put(o.title, read_opt_str(f));
      default: return put(o.placement, read_array<float, 4>(f, read_float));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<Surface> read_record<Surface>(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"name", true},           {"left", true},         {"center", true},         {"right", true},
      {"cards", true},          {"output", false},      {"aux_list", true},       {"tabs", true},
      {"tabs_extra", true},     {"dock_apps", true},    {"thickness", true},      {"padding", true},
      {"gap", true},            {"opacity", true},      {"radius", true},         {"margin", true},
      {"aux_size", true},       {"panel_width", true},  {"dock_icon", true},      {"dock_zoom", true},
      {"dock_zoom_radius", true}, {"dock_align", true}, {"enabled", true},        {"autohide", true},
      {"dock_dodge", true},     {"aux_flag", true},     {"dock_reveal", true},    {"dock_hide_on_input", true},
      {"dock_windows", true},   {"dock_group", true},   {"dock_labels", true},    {"dock_encaje", true},
      {"dock_bandeja", true},   {"reserve", true},      {"aux_override", true},   {"tabs_source", true},
      {"dock_indicator", true}, {"anchor", true},       {"kind", true}};
  Surface o;
  auto widgets = [](const Value& f) { return json::read_vec(f, reader<WidgetSpec>()); };
  auto tabs = [](const Value& f) { return json::read_vec(f, reader<SidebarTab>()); };
  auto r = StructReader("Surface", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.name, read_str(f));
      case 1: return put(o.left, widgets(f));
      case 2: return put(o.center, widgets(f));
      case 3: return put(o.right, widgets(f));
      case 4: return put(o.cards, json::read_vec(f, reader<FloatingCard>()));
      case 5: return put(o.output, read_str(f));
      case 6: return put(o.aux_list, read_strs(f));
      case 7: return put(o.tabs, tabs(f));
      case 8: return put(o.tabs_extra, tabs(f));
      case 9: return put(o.dock_apps, read_strs(f));
      case 10: return put(o.thickness, read_float(f));
      case 11: return put(o.padding, read_float(f));
      case 12: return put(o.gap, read_float(f));
      case 13: return put(o.opacity, read_float(f));
      case 14: return put(o.radius, read_float(f));
      case 15: return put(o.margin, read_float(f));
      case 16: return put(o.aux_size, read_float(f));
      case 17: return put(o.panel_width, read_float(f));
      case 18: return put(o.dock_icon, read_float(f));
      case 19: return put(o.dock_zoom, read_float(f));
      case 20: return put(o.dock_zoom_radius, read_float(f));
      case 21: return put(o.dock_align, read_float(f));
      case 22: return put(o.enabled, read_flag(f));
      case 23: return put(o.autohide, read_flag(f));
      case 24: return put(o.dock_dodge, read_flag(f));
      case 25: return put(o.aux_flag, read_flag(f));
      case 26: return put(o.dock_reveal, read_unit_enum<DockReveal>(f, "DockReveal", reveal_names));
      case 27: return put(o.dock_hide_on_input, read_flag(f));
      case 28: return put(o.dock_windows, read_flag(f));
      case 29: return put(o.dock_group, read_flag(f));
      case 30: return put(o.dock_labels, read_flag(f));
      case 31: return put(o.dock_encaje, read_unit_enum<DockEncaje>(f, "DockEncaje", encaje_names));
      case 32: return put(o.dock_bandeja, read_flag(f));
      case 33: return put(o.reserve, read_opt_bool(f));
      case 34: return put(o.aux_override, read_opt_bool(f));
      case 35: return put(o.tabs_source, read_unit_enum<TabsSource>(f, "TabsSource", tabs_source_names));
      case 36: return put(o.dock_indicator, read_unit_enum<DockIndicator>(f, "DockIndicator", indicator_names));
      case 37: return put(o.anchor, read_anchor(f));
      default: return put(o.kind, read_kind(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<ReglaAviso> read_record<ReglaAviso>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"nombre", true}, {"destacada", true}, {"activa", true}};
  ReglaAviso o;
  auto r = StructReader("ReglaAviso", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    if (i == 0) return put(o.nombre, read_str(f));
    return put(i == 1 ? o.destacada : o.activa, read_flag(f));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<Avisos> read_record<Avisos>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"reglas", true}};
  Avisos o;
  auto r = StructReader("Avisos", fields).read(v, [&](std::size_t, const Value& f) {
    return put(o.reglas, json::read_vec(f, reader<ReglaAviso>()));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<Vigilancia> read_record<Vigilancia>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"vigila_0", true}, {"vigila_1", true}, {"vigila_2", true},
                                         {"vigila_3", true}, {"vigila_4", true}, {"vigila_5", true},
                                         {"vigila_6", true}, {"vigila_7", true}};
  Vigilancia o;
  bool* slots[] = {&o.vigila_0, &o.vigila_1, &o.vigila_2, &o.vigila_3,
                   &o.vigila_4, &o.vigila_5, &o.vigila_6, &o.vigila_7};
  auto r = StructReader("Vigilancia", fields).read(v, [&](std::size_t i, const Value& f) {
    return put(*slots[i], read_flag(f));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<Config> read_record<Config>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"general", true}, {"surfaces", true}, {"avisos", true}, {"vigilancia", true}};
  Config o;
  auto r = StructReader("Config", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.general, read_record<General>(f));
      case 1: return put(o.surfaces, json::read_vec(f, reader<Surface>()));
      case 2: return put(o.avisos, read_record<Avisos>(f));
      default: return put(o.vigilancia, read_record<Vigilancia>(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<WireWidget> read_record<WireWidget>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"kind", true}, {"props", true}};
  WireWidget o;
  auto r = StructReader("WireWidget", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    return i == 0 ? put(o.kind, read_str(f)) : put(o.props, json::read_vec(f, read_wire_pair));
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<WireTab> read_record<WireTab>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"icon", true}, {"label", true}, {"widget", true}};
  WireTab o;
  auto r = StructReader("WireTab", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.icon, read_str(f));
      case 1: return put(o.label, read_str(f));
      default: return put(o.widget, read_record<WireWidget>(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<WireCard> read_record<WireCard>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"widgets", true}, {"title", true}, {"placement", true}};
  WireCard o;
  auto r = StructReader("WireCard", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.widgets, json::read_vec(f, reader<WireWidget>()));
      case 1: return put(o.title, read_opt_str(f));
      default: return put(o.placement, read_array<float, 4>(f, read_float));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<WireSurface> read_record<WireSurface>(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"left", true},      {"center", true},   {"right", true},   {"cards", true},      {"output", false},
      {"tabs", true},      {"thickness", true}, {"padding", true}, {"gap", true},        {"opacity", true},
      {"radius", true},    {"margin", true},   {"aux_size", true}, {"panel_width", true}, {"autohide", true},
      {"aux_flag", true},  {"anchor", true},   {"kind", true}};
  WireSurface o;
  auto widgets = [](const Value& f) { return json::read_vec(f, reader<WireWidget>()); };
  float* floats[] = {&o.thickness, &o.padding, &o.gap, &o.opacity, &o.radius, &o.margin, &o.aux_size, &o.panel_width};
  auto r = StructReader("WireSurface", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(o.left, widgets(f));
      case 1: return put(o.center, widgets(f));
      case 2: return put(o.right, widgets(f));
      case 3: return put(o.cards, json::read_vec(f, reader<WireCard>()));
      case 4: return put(o.output, read_str(f));
      case 5: return put(o.tabs, json::read_vec(f, reader<WireTab>()));
      case 14: return put(o.autohide, read_flag(f));
      case 15: return put(o.aux_flag, read_flag(f));
      case 16: return put(o.anchor, read_anchor(f));
      case 17: return put(o.kind, read_kind(f));
      default: return put(*floats[i - 6], read_float(f));
    }
  });
  return done_or(std::move(r), std::move(o));
}

template <>
R<WireConfig> read_record<WireConfig>(const Value& v) {
  static constexpr FieldSpec fields[] = {{"general", true}, {"surfaces", true}};
  WireConfig o;
  auto r = StructReader("WireConfig", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    if (i == 0) return put(o.general, read_record<General>(f));
    return put(o.surfaces, json::read_vec(f, reader<WireSurface>()));
  });
  return done_or(std::move(r), std::move(o));
}

// ---------------------------------------------------------------------------------------------
// Writing

// The value a 32-bit float reads as, so that it is written with its own shortest digits
// (0.62, not 0.6200000047683716).
double f32_decimal(float f) {
  if (!std::isfinite(f)) return f;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  double d = f;
  if (ec == std::errc()) std::from_chars(buf, end, d);
  return d;
}

void f32(Writer& w, std::string_view key, float f) {
  w.key(key);
  w.number(f32_decimal(f));
}
void str(Writer& w, std::string_view key, std::string_view s) {
  w.key(key);
  w.string(s);
}
void flag(Writer& w, std::string_view key, bool b) {
  w.key(key);
  w.boolean(b);
}
void strs(Writer& w, std::string_view key, const std::vector<std::string>& items) {
  w.key(key);
  w.begin_array();
  for (const std::string& s : items) w.string(s);
  w.end_array();
}
template <class T>
void list(Writer& w, std::string_view key, const std::vector<T>& items) {
  w.key(key);
  w.begin_array();
  for (const T& x : items) write(w, x);
  w.end_array();
}
void opt_flag(Writer& w, std::string_view key, const std::optional<bool>& b) {
  w.key(key);
  if (b) w.boolean(*b);
  else w.null();
}
void opt_str(Writer& w, std::string_view key, const std::optional<std::string>& s) {
  w.key(key);
  if (s) w.string(*s);
  else w.null();
}
void placement(Writer& w, const std::array<float, 4>& p) {
  w.key("placement");
  w.begin_array();
  for (float f : p) w.number(f32_decimal(f));
  w.end_array();
}

}  // namespace

#define SHOLT_CORE_READER(T) \
  template <>                \
  R<T> from_value<T>(const Value& v) { return read_record<T>(v); }
SHOLT_CORE_READER(Config)
SHOLT_CORE_READER(General)
SHOLT_CORE_READER(EnergiaCfg)
SHOLT_CORE_READER(UbicacionCfg)
SHOLT_CORE_READER(Localidad)
SHOLT_CORE_READER(Surface)
SHOLT_CORE_READER(SidebarTab)
SHOLT_CORE_READER(FloatingCard)
SHOLT_CORE_READER(WidgetSpec)
SHOLT_CORE_READER(Avisos)
SHOLT_CORE_READER(ReglaAviso)
SHOLT_CORE_READER(Vigilancia)
SHOLT_CORE_READER(WireConfig)
SHOLT_CORE_READER(WireSurface)
SHOLT_CORE_READER(WireTab)
SHOLT_CORE_READER(WireCard)
SHOLT_CORE_READER(WireWidget)
#undef SHOLT_CORE_READER

template <>
R<WireProp> from_value<WireProp>(const Value& v) { return read_wire_prop(v); }

template <>
R<progreso::EstadoTransferencia> from_value<progreso::EstadoTransferencia>(const Value& v) {
  return read_unit_enum<progreso::EstadoTransferencia>(v, "EstadoTransferencia", estado_names);
}

void write(Writer& w, const EnergiaCfg& e) {
  w.begin_object();
  strs(w, "lista", e.lista);
  w.key("valor_a");
  w.number(e.valor_a);
  w.key("valor_b");
  w.number(e.valor_b);
  w.key("valor_c");
  w.number(e.valor_c);
  w.key("cuenta");
  w.integer(e.cuenta);
  flag(w, "flag_a", e.flag_a);
  flag(w, "flag_b", e.flag_b);
  w.end_object();
}

void write(Writer& w, const Localidad& l) {
  w.begin_object();
  str(w, "nombre", l.nombre);
  w.key("coords");
  w.begin_array();
  w.number(l.coords[0]);
  w.number(l.coords[1]);
  w.end_array();
  w.end_object();
}

void write(Writer& w, const UbicacionCfg& u) {
  w.begin_object();
  list(w, "localidades", u.localidades);
  w.end_object();
}

void write(Writer& w, const General& g) {
  w.begin_object();
  str(w, "timezone", g.timezone);
  str(w, "aux_text", g.aux_text);
  str(w, "menu_style", g.menu_style);
  str(w, "dravo_bg", g.dravo_bg);
  str(w, "dravo_key", g.dravo_key);
  str(w, "clock_font", g.clock_font);
  str(w, "date_font", g.date_font);
  strs(w, "aux_list", g.aux_list);
  w.key("energia");
  write(w, g.energia);
  w.key("ubicacion");
  write(w, g.ubicacion);
  w.key("aux_a");
  w.integer(g.aux_a);
  w.key("aux_b");
  w.integer(g.aux_b);
  f32(w, "dravo_height", g.dravo_height);
  f32(w, "dravo_width", g.dravo_width);
  f32(w, "clock_size", g.clock_size);
  f32(w, "date_size", g.date_size);
  flag(w, "dientes_outside", g.dientes_outside);
  flag(w, "docked", g.docked);
  flag(w, "diente_dos_pasos", g.diente_dos_pasos);
  flag(w, "clock_digital", g.clock_digital);
  flag(w, "fantasmas_en_input", g.fantasmas_en_input);
  flag(w, "dientes_animados", g.dientes_animados);
  w.end_object();
}

void write(Writer& w, const WidgetSpec& s) {
  w.begin_object();
  str(w, "kind", s.kind);
  w.key("props");
  w.begin_object();
  for (const auto& [name, p] : s.props) {
    w.key(name);
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, Prop::Bool>) w.boolean(x.value);
          else if constexpr (std::is_same_v<T, Prop::Int>) w.integer(x.value);
          else if constexpr (std::is_same_v<T, Prop::Float>) w.number(x.value);  // integral values get ".0"
          else w.string(x.value);
        },
        p.data);
  }
  w.end_object();
  w.end_object();
}

void write(Writer& w, const SidebarTab& t) {
  w.begin_object();
  str(w, "icon", t.icon);
  str(w, "label", t.label);
  w.key("widget");
  write(w, t.widget);
  flag(w, "aux_flag", t.aux_flag);
  w.end_object();
}

void write(Writer& w, const FloatingCard& c) {
  w.begin_object();
  list(w, "widgets", c.widgets);
  opt_str(w, "title", c.title);
  placement(w, c.placement);
  w.end_object();
}

void write(Writer& w, const Surface& s) {
  w.begin_object();
  str(w, "name", s.name);
  list(w, "left", s.left);
  list(w, "center", s.center);
  list(w, "right", s.right);
  list(w, "cards", s.cards);
  str(w, "output", s.output);
  strs(w, "aux_list", s.aux_list);
  list(w, "tabs", s.tabs);
  list(w, "tabs_extra", s.tabs_extra);
  strs(w, "dock_apps", s.dock_apps);
  f32(w, "thickness", s.thickness);
  f32(w, "padding", s.padding);
  f32(w, "gap", s.gap);
  f32(w, "opacity", s.opacity);
  f32(w, "radius", s.radius);
  f32(w, "margin", s.margin);
  f32(w, "aux_size", s.aux_size);
  f32(w, "panel_width", s.panel_width);
  f32(w, "dock_icon", s.dock_icon);
  f32(w, "dock_zoom", s.dock_zoom);
  f32(w, "dock_zoom_radius", s.dock_zoom_radius);
  f32(w, "dock_align", s.dock_align);
  flag(w, "enabled", s.enabled);
  flag(w, "autohide", s.autohide);
  flag(w, "dock_dodge", s.dock_dodge);
  flag(w, "aux_flag", s.aux_flag);
  str(w, "dock_reveal", id(s.dock_reveal));
  flag(w, "dock_hide_on_input", s.dock_hide_on_input);
  flag(w, "dock_windows", s.dock_windows);
  flag(w, "dock_group", s.dock_group);
  flag(w, "dock_labels", s.dock_labels);
  str(w, "dock_encaje", id(s.dock_encaje));
  flag(w, "dock_bandeja", s.dock_bandeja);
  opt_flag(w, "reserve", s.reserve);
  opt_flag(w, "aux_override", s.aux_override);
  str(w, "tabs_source", tabs_source_names[static_cast<std::size_t>(s.tabs_source)]);
  str(w, "dock_indicator", id(s.dock_indicator));
  str(w, "anchor", id(s.anchor));
  str(w, "kind", id(s.kind));
  w.end_object();
}

void write(Writer& w, const ReglaAviso& r) {
  w.begin_object();
  str(w, "nombre", r.nombre);
  flag(w, "destacada", r.destacada);
  flag(w, "activa", r.activa);
  w.end_object();
}

void write(Writer& w, const Avisos& a) {
  w.begin_object();
  list(w, "reglas", a.reglas);
  w.end_object();
}

void write(Writer& w, const Vigilancia& v) {
  w.begin_object();
  const bool slots[] = {v.vigila_0, v.vigila_1, v.vigila_2, v.vigila_3, v.vigila_4, v.vigila_5, v.vigila_6, v.vigila_7};
  for (std::size_t i = 0; i < 8; ++i) flag(w, "vigila_" + std::to_string(i), slots[i]);
  w.end_object();
}

void write(Writer& w, const Config& c) {
  w.begin_object();
  w.key("general");
  write(w, c.general);
  list(w, "surfaces", c.surfaces);
  w.key("avisos");
  write(w, c.avisos);
  w.key("vigilancia");
  write(w, c.vigilancia);
  w.end_object();
}

void write(Writer& w, const WireProp& p) {
  w.begin_object();
  w.key(prop_names[p.data.index()]);
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, WireProp::Bool>) w.boolean(x.value);
        else if constexpr (std::is_same_v<T, WireProp::Int>) w.integer(x.value);
        else if constexpr (std::is_same_v<T, WireProp::Float>) w.number(x.value);
        else w.string(x.value);
      },
      p.data);
  w.end_object();
}

void write(Writer& w, const WireWidget& x) {
  w.begin_object();
  str(w, "kind", x.kind);
  w.key("props");
  w.begin_array();
  for (const auto& [name, p] : x.props) {
    w.begin_array();
    w.string(name);
    write(w, p);
    w.end_array();
  }
  w.end_array();
  w.end_object();
}

void write(Writer& w, const WireTab& t) {
  w.begin_object();
  str(w, "icon", t.icon);
  str(w, "label", t.label);
  w.key("widget");
  write(w, t.widget);
  w.end_object();
}

void write(Writer& w, const WireCard& c) {
  w.begin_object();
  list(w, "widgets", c.widgets);
  opt_str(w, "title", c.title);
  placement(w, c.placement);
  w.end_object();
}

void write(Writer& w, const WireSurface& s) {
  w.begin_object();
  list(w, "left", s.left);
  list(w, "center", s.center);
  list(w, "right", s.right);
  list(w, "cards", s.cards);
  str(w, "output", s.output);
  list(w, "tabs", s.tabs);
  f32(w, "thickness", s.thickness);
  f32(w, "padding", s.padding);
  f32(w, "gap", s.gap);
  f32(w, "opacity", s.opacity);
  f32(w, "radius", s.radius);
  f32(w, "margin", s.margin);
  f32(w, "aux_size", s.aux_size);
  f32(w, "panel_width", s.panel_width);
  flag(w, "autohide", s.autohide);
  flag(w, "aux_flag", s.aux_flag);
  str(w, "anchor", id(s.anchor));
  str(w, "kind", id(s.kind));
  w.end_object();
}

void write(Writer& w, const WireConfig& c) {
  w.begin_object();
  w.key("general");
  write(w, c.general);
  list(w, "surfaces", c.surfaces);
  w.end_object();
}

void write(Writer& w, const progreso::EstadoTransferencia& e) { w.string(estado_names[static_cast<std::size_t>(e)]); }

}  // namespace sholt_core
