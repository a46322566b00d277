/*
 * Reads and writes the form types as JSON using base::json helpers. Each record reader declares
 * its keys to StructReader, fills locals through a callback keyed by the key's position, and
 * builds the object only once the whole record has been read. Enumerations are read by name
 * through read_enum against value_names and control_names, the same tables the writers use for
 * keys, so both tables must keep the order of the variants' alternatives. Writers emit every key,
 * optional ones included, and write unit alternatives as a bare name, in the forms the readers
 * take back.
 */
#include "formik/serial.hpp"

#include <array>
#include <type_traits>

#include "base/json_record.hpp"

namespace formik {

namespace json = base::json;
using json::Done;
using json::FieldSpec;
using json::no_payload;
using json::payload_of;
using json::put;
using json::Read;
using json::read_enum;
using json::StructReader;
using json::Value;
using json::Writer;

namespace {

// The callback's `i` is the position in `fields`: 0 stores into value, anything else into label.
Read<EnumOption> read_option(const Value& v) {
  static constexpr FieldSpec fields[] = {{"value", true}, {"label", true}};
  EnumOption out;
  auto r = StructReader("EnumOption", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    return i == 0 ? put(out.value, json::read_string(f)) : put(out.label, json::read_string(f));
  });
  return json::done_or(std::move(r), std::move(out));
}
Read<std::vector<EnumOption>> read_options(const Value& v) { return json::read_vec(v, read_option); }

Read<Column> read_column(const Value& v) {
  static constexpr FieldSpec fields[] = {{"id", true}, {"label", true}};
  Column out;
  auto r = StructReader("Column", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    return i == 0 ? put(out.id, json::read_string(f)) : put(out.label, json::read_string(f));
  });
  return json::done_or(std::move(r), std::move(out));
}

constexpr std::array<std::string_view, 8> value_names{"Bool",   "Int",   "Float", "Text",
                                                      "Choice", "Unset", "List",  "Table"};

// The writer puts Unset out as the bare string "Unset", so that form is taken here. Every other
// kind needs a payload, which value_from_payload reads for the kind's index.
Read<FieldValue> read_value(const Value& v) {
  auto var = read_enum(v, "FieldValue", value_names);
  if (!var) return std::unexpected(var.error());
  // Index 5 is Unset in value_names; a payload given with the name falls through to
  // value_from_payload, which checks it.
  if (var->index == 5 && !var->payload) return FieldValue::Unset{};  // the bare name
  auto p = payload_of(v, *var, "newtype variant");
  if (!p) return std::unexpected(p.error());
  return value_from_payload(var->index, **p);
}

constexpr std::array<std::string_view, 12> control_names{"Toggle", "Slider",   "Dropdown",    "Radio",
                                                         "Number", "Text",     "MultiSelect", "InlineActions",
                                                         "Color",  "Shortcut", "Table",       "List"};

// Toggle, Number, Text, Color and Shortcut carry no data and are handled first. Every other
// control reads its payload as an object whose keys depend on the kind.
Read<Control> read_control(const Value& v) {
  auto var = read_enum(v, "Control", control_names);
  if (!var) return std::unexpected(var.error());
  const std::size_t idx = var->index;
  // These are indices 0, 4, 5, 8 and 9 of control_names, the same five that write(Control) sends
  // out as a bare name.
  if (idx == 0 || idx == 4 || idx == 5 || idx == 8 || idx == 9) {
    if (auto r = no_payload(*var); !r) return std::unexpected(r.error());
    // Indexed by idx, so the unit values sit at their own positions and the {} entries in between
    // are never returned.
    static const Control units[] = {
        Control::Toggle{},  {}, {}, {}, Control::Number{}, Control::Text{}, {}, {}, Control::Color{},
        Control::Shortcut{}};
    return units[idx];
  }
  auto p = payload_of(v, *var, "struct variant");
  if (!p) return std::unexpected(p.error());
  const Value& x = **p;
  // The kind's name goes into the record name StructReader is given, e.g. "variant
  // Control::Slider", so an error names the kind being read.
  const std::string shape = "variant Control::" + std::string(control_names[idx]);
  Control out;
  Done r;
  switch (idx) {
    case 1: {
      static constexpr FieldSpec fields[] = {{"min", true}, {"max", true}, {"step", true}};
      Control::Slider s;
      r = StructReader(shape, fields).read(x, [&](std::size_t i, const Value& f) -> Done {
        // One reader for all three keys: i 0 goes to min, 1 to max, anything else to step.
        return put(i == 0 ? s.min : i == 1 ? s.max : s.step, json::read_f64(f));
      });
      out = s;
      break;
    }
    case 2:
    case 3:
    case 6: {
      static constexpr FieldSpec fields[] = {{"options", true}};
      std::vector<EnumOption> options;
      r = StructReader(shape, fields).read(x, [&](std::size_t, const Value& f) {
        return put(options, read_options(f));
      });
      // Dropdown, Radio and MultiSelect share the one "options" shape and differ only in which
      // alternative is built from it.
      if (idx == 2)
        out = Control::Dropdown{std::move(options)};
      else if (idx == 3)
        out = Control::Radio{std::move(options)};
      else
        out = Control::MultiSelect{std::move(options)};
      break;
    }
    case 7: {
      static constexpr FieldSpec fields[] = {{"actions", true}};
      Control::InlineActions a;
      r = StructReader(shape, fields).read(x, [&](std::size_t, const Value& f) {
        return put(a.actions, read_options(f));
      });
      out = std::move(a);
      break;
    }
    case 10: {
      static constexpr FieldSpec fields[] = {{"columns", true}, {"actions", true}};
      Control::Table t;
      r = StructReader(shape, fields).read(x, [&](std::size_t i, const Value& f) -> Done {
        if (i == 0) return put(t.columns, json::read_vec(f, read_column));
        return put(t.actions, read_options(f));
      });
      out = std::move(t);
      break;
    }
    // With indices 0 to 11 and every other one handled above, only 11, List, reaches here.
    default: {
      static constexpr FieldSpec fields[] = {{"placeholder", true}};
      Control::List l;
      r = StructReader(shape, fields).read(x, [&](std::size_t, const Value& f) {
        return put(l.placeholder, json::read_string(f));
      });
      out = std::move(l);
      break;
    }
  }
  // out is assigned even when reading failed; done_or decides between r's error and the value.
  return json::done_or(std::move(r), std::move(out));
}

// Of the keys listed, only help is marked false. Its local starts empty, and that empty text is
// what the Field gets if the callback never stores into it.
Read<Field> read_field(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"id", true}, {"label", true}, {"help", false}, {"control", true}, {"value", true}};
  std::string id, label, help;
  Control control;
  FieldValue value;
  auto r = StructReader("Field", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(id, json::read_string(f));
      case 1: return put(label, json::read_string(f));
      case 2: return put(help, json::read_string(f));
      case 3: return put(control, read_control(f));
      default: return put(value, read_value(f));
    }
  });
  // On failure the partly filled locals are dropped, so no Field is built from half a record.
  if (!r) return std::unexpected(std::move(r).error());
  // help is set through the rvalue builder because the four-argument constructor has no parameter
  // for it.
  return Field(std::move(id), std::move(label), std::move(value), std::move(control)).help(std::move(help));
}

Read<Section> read_section(const Value& v) {
  static constexpr FieldSpec fields[] = {{"id", true},    {"title", true},  {"icon", false},
                                         {"help", false}, {"fields", true}, {"subsections", false}};
  std::string id, title, icon, help;
  std::vector<Field> fs;
  std::vector<Section> subs;
  auto r = StructReader("Section", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(id, json::read_string(f));
      case 1: return put(title, json::read_string(f));
      case 2: return put(icon, json::read_string(f));
      case 3: return put(help, json::read_string(f));
      case 4: return put(fs, json::read_vec(f, read_field));
      default: return put(subs, json::read_vec(f, read_section));  // depth bounded by the parser
    }
  });
  if (!r) return std::unexpected(std::move(r).error());
  // Fields and subsections are appended in the order the JSON lists them, so walk_settings and
  // first-match lookup follow that order.
  Section s = Section(std::move(id), std::move(title)).icon(std::move(icon)).help(std::move(help));
  for (Field& f : fs) s = std::move(s).field(std::move(f));
  for (Section& sub : subs) s = std::move(s).subsection(std::move(sub));
  return s;
}

Read<Schema> read_schema(const Value& v) {
  static constexpr FieldSpec fields[] = {{"sections", true}};
  std::vector<Section> sections;
  auto r = StructReader("Schema", fields).read(v, [&](std::size_t, const Value& f) {
    return put(sections, json::read_vec(f, read_section));
  });
  if (!r) return std::unexpected(std::move(r).error());
  Schema s;
  for (Section& sec : sections) s = std::move(s).section(std::move(sec));
  return s;
}

Read<FieldPath> read_path(const Value& v) {
  // Checking for an array first makes the error name "tuple struct FieldPath" rather than whatever
  // read_strings would report.
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, "tuple struct FieldPath"));
  auto segs = json::read_strings(v);
  if (!segs) return std::unexpected(segs.error());
  return FieldPath(std::move(*segs));
}

void write_options(Writer& w, const std::vector<EnumOption>& options) {
  w.begin_array();
  for (const EnumOption& o : options) write(w, o);
  w.end_array();
}

}  // namespace

// Per the header, index is below 8; anything above 6 is read as a Table, an array of string
// arrays.
Read<FieldValue> value_from_payload(std::size_t index, const Value& x) {
  // The payload through `read`, wrapped as the alternative `Alt`.
  auto as = [&]<class Alt>(auto r, std::type_identity<Alt>) -> Read<FieldValue> {
    if (!r) return std::unexpected(std::move(r).error());
    return FieldValue(Alt{std::move(*r)});
  };
  switch (index) {
    case 0: return as(json::read_bool(x), std::type_identity<FieldValue::Bool>{});
    case 1: return as(json::read_integer<std::int64_t>(x), std::type_identity<FieldValue::Int>{});
    case 2: return as(json::read_f64(x), std::type_identity<FieldValue::Float>{});
    case 3: return as(json::read_string(x), std::type_identity<FieldValue::Text>{});
    case 4: return as(json::read_string(x), std::type_identity<FieldValue::Choice>{});
    case 5:
      // Wraps the payload as a variant so no_payload can decide whether a payload is allowed for
      // Unset; its error is passed through unchanged.
      if (auto r = no_payload(json::Variant{index, &x}); !r) return std::unexpected(r.error());
      return FieldValue::Unset{};
    case 6: return as(json::read_strings(x), std::type_identity<FieldValue::List>{});
    default: return as(json::read_vec(x, json::read_strings), std::type_identity<FieldValue::Table>{});
  }
}

// Each specialisation forwards to its reader, keeping the readers themselves out of other
// translation units.
template <>
Read<EnumOption> from_value<EnumOption>(const Value& v) {
  return read_option(v);
}
template <>
Read<Column> from_value<Column>(const Value& v) {
  return read_column(v);
}
template <>
Read<FieldValue> from_value<FieldValue>(const Value& v) {
  return read_value(v);
}
template <>
Read<Control> from_value<Control>(const Value& v) {
  return read_control(v);
}
template <>
Read<Field> from_value<Field>(const Value& v) {
  return read_field(v);
}
template <>
Read<Section> from_value<Section>(const Value& v) {
  return read_section(v);
}
template <>
Read<Schema> from_value<Schema>(const Value& v) {
  return read_schema(v);
}
template <>
Read<FieldPath> from_value<FieldPath>(const Value& v) {
  return read_path(v);
}

void write(Writer& w, const EnumOption& o) {
  w.begin_object();
  w.key("value");
  w.string(o.value);
  w.key("label");
  w.string(o.label);
  w.end_object();
}

void write(Writer& w, const Column& c) {
  w.begin_object();
  w.key("id");
  w.string(c.id);
  w.key("label");
  w.string(c.label);
  w.end_object();
}

// Unset goes out as the bare string "Unset", the form read_value takes as the bare name; every
// other kind goes out as a one-key object such as {"Int": 5}.
void write(Writer& w, const FieldValue& v) {
  if (v.get_if<FieldValue::Unset>()) {
    w.string("Unset");
    return;
  }
  w.begin_object();
  // The key comes from value_names at the variant index, so that table's order must keep matching
  // FieldValue::Data.
  w.key(value_names[v.index()]);
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, FieldValue::Bool>)
          w.boolean(x.value);
        else if constexpr (std::is_same_v<T, FieldValue::Int>)
          w.integer(x.value);
        else if constexpr (std::is_same_v<T, FieldValue::Float>)
          w.number(x.value);
        else if constexpr (std::is_same_v<T, FieldValue::Text> || std::is_same_v<T, FieldValue::Choice>)
          w.string(x.value);
        else if constexpr (std::is_same_v<T, FieldValue::List>)
          json::write_strings(w, x.items);
        else if constexpr (std::is_same_v<T, FieldValue::Table>) {
          w.begin_array();
          for (const auto& row : x.rows) json::write_strings(w, row);
          w.end_array();
        }
      },
      v.data);
  w.end_object();
}

// The five unit kinds are written as a bare name; the rest become {"Name": {...}}, whose inner
// object has the keys read_control asks for.
void write(Writer& w, const Control& c) {
  const std::string_view name = control_names[c.index()];
  const bool unit = std::holds_alternative<Control::Toggle>(c.data) ||
                    std::holds_alternative<Control::Number>(c.data) || std::holds_alternative<Control::Text>(c.data) ||
                    std::holds_alternative<Control::Color>(c.data) || std::holds_alternative<Control::Shortcut>(c.data);
  if (unit) {
    w.string(name);
    return;
  }
  w.begin_object();
  w.key(name);
  w.begin_object();
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, Control::Slider>) {
          w.key("min");
          w.number(x.min);
          w.key("max");
          w.number(x.max);
          w.key("step");
          w.number(x.step);
        } else if constexpr (std::is_same_v<T, Control::Dropdown> || std::is_same_v<T, Control::Radio> ||
                             std::is_same_v<T, Control::MultiSelect>) {
          w.key("options");
          write_options(w, x.options);
        } else if constexpr (std::is_same_v<T, Control::InlineActions>) {
          w.key("actions");
          write_options(w, x.actions);
        } else if constexpr (std::is_same_v<T, Control::Table>) {
          w.key("columns");
          w.begin_array();
          for (const Column& col : x.columns) write(w, col);
          w.end_array();
          w.key("actions");
          write_options(w, x.actions);
        } else if constexpr (std::is_same_v<T, Control::List>) {
          w.key("placeholder");
          w.string(x.placeholder);
        }
      },
      c.data);
  w.end_object();
  w.end_object();
}

// help is written even when empty, so its key is always present on the way back in.
void write(Writer& w, const Field& f) {
  w.begin_object();
  w.key("id");
  w.string(f.id());
  w.key("label");
  w.string(f.label());
  w.key("help");
  w.string(f.help());
  w.key("control");
  write(w, f.control());
  w.key("value");
  write(w, f.value());
  w.end_object();
}

// icon, help and subsections are written even when empty, though read_section accepts records
// without them.
void write(Writer& w, const Section& s) {
  w.begin_object();
  w.key("id");
  w.string(s.id());
  w.key("title");
  w.string(s.title());
  w.key("icon");
  w.string(s.icon());
  w.key("help");
  w.string(s.help());
  w.key("fields");
  w.begin_array();
  for (const Field& f : s.fields()) write(w, f);
  w.end_array();
  w.key("subsections");
  w.begin_array();
  for (const Section& sub : s.subsections()) write(w, sub);
  w.end_array();
  w.end_object();
}

void write(Writer& w, const Schema& s) {
  w.begin_object();
  w.key("sections");
  w.begin_array();
  for (const Section& sec : s.sections()) write(w, sec);
  w.end_array();
  w.end_object();
}

// A path is a plain array of its segments, with no enclosing object, the shape read_path requires.
void write(Writer& w, const FieldPath& p) { json::write_strings(w, p.segments); }

}  // namespace formik
