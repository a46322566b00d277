/*
 * Implements the out-of-line parts of the form description: copy-and-modify edits of list and
 * table values, two field shorthands, splitting and joining of dotted paths, lookup of a field by
 * path, a depth-first listing of every setting, and the text of errors. find_field and
 * walk_settings read the same shape: a top-level section id, then subsection ids, then a field id.
 * walk_settings lists every field, even under repeated ids, but find_field stops at the first
 * section or subsection whose id matches, so a later duplicate is listed yet cannot be reached by
 * its path.
 */
#include "formik/formik.hpp"

#include <fmt/format.h>

namespace formik {

// The array is indexed by the variant's position, so its order must stay that of FieldValue::Data:
// index 3 gives "Text".
std::string_view FieldValue::kind_name() const {
  static constexpr std::string_view names[] = {"Bool", "Int", "Float", "Text", "Choice", "Unset", "List", "Table"};
  return names[data.index()];
}

// Works on a copy and leaves *this untouched. A table row gets `width` empty strings whatever the
// widths of the rows already there, so width 3 on a two-column table adds a three-cell row.
FieldValue FieldValue::with_row_pushed(std::size_t width) const {
  if (const auto* l = get_if<List>()) {
    List out = *l;
    out.items.emplace_back();
    return out;
  }
  if (const auto* t = get_if<Table>()) {
    Table out = *t;
    out.rows.emplace_back(width);
    return out;
  }
  return *this;
}

// An index past the end still returns a copy of the same list or table rather than failing, so
// callers can pass a stale index.
FieldValue FieldValue::with_row_removed(std::size_t index) const {
  if (const auto* l = get_if<List>()) {
    List out = *l;
    if (index < out.items.size()) out.items.erase(out.items.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
  }
  if (const auto* t = get_if<Table>()) {
    Table out = *t;
    if (index < out.rows.size()) out.rows.erase(out.rows.begin() + static_cast<std::ptrdiff_t>(index));
    return out;
  }
  return *this;
}

// Rvalue-qualified so the edit lands in the moved-in value, which is then handed back with no
// copy. The column bound is checked against that one row, since rows may differ in width.
FieldValue FieldValue::with_cell(std::size_t row, std::size_t column, std::string text) && {
  if (auto* l = std::get_if<List>(&data)) {
    if (column == 0 && row < l->items.size()) l->items[row] = std::move(text);
  } else if (auto* t = std::get_if<Table>(&data)) {
    if (row < t->rows.size() && column < t->rows[row].size()) t->rows[row][column] = std::move(text);
  }
  return std::move(*this);
}

Field Field::text(std::string id, std::string label, std::string text) {
  return Field(std::move(id), std::move(label), FieldValue::Text{std::move(text)}, Control::Text{});
}

Field Field::dropdown(std::string id, std::string label, std::string chosen, std::vector<EnumOption> options) {
  return Field(std::move(id), std::move(label), FieldValue::Choice{std::move(chosen)},
               Control::Dropdown{std::move(options)});
}

// Each dot ends a segment, so "a..b" gives {"a", "", "b"}, "a." gives {"a", ""} and a text with no
// dot gives one segment.
FieldPath FieldPath::from(std::string_view text) {
  FieldPath p;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      p.segments.emplace_back(text.substr(start));
      return p;
    }
    p.segments.emplace_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

std::string FieldPath::display() const {
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '.';
    out += segments[i];
  }
  return out;
}

// Example: {"net", "proxy", "host"} finds section "net", then its subsection "proxy", then the
// field "host" among proxy's fields.
const Field* Schema::find_field(const FieldPath& path) const {
  const auto& segs = path.segments;
  if (segs.empty()) return nullptr;
  const Section* current = nullptr;
  for (const Section& s : sections_)
    if (s.id() == segs[0]) {
      current = &s;
      break;
    }
  if (!current) return nullptr;
  for (std::size_t i = 1; i < segs.size(); ++i) {
    // The last segment is only ever matched against fields, so a path ending at a subsection id
    // finds nothing.
    if (i + 1 == segs.size()) {
      for (const Field& f : current->fields())
        if (f.id() == segs[i]) return &f;
      return nullptr;
    }
    const Section* next = nullptr;
    for (const Section& s : current->subsections())
      if (s.id() == segs[i]) {
        next = &s;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  // Reached only when the path has a single segment, because the loop returns on its last segment.
  return nullptr;  // a lone section id names no field
}

namespace {
// prefix and crumbs come in by const reference and are copied at each level, so sibling sections
// never see each other's ids or titles.
void walk(const Section& s, const std::vector<std::string>& prefix, const std::vector<std::string>& crumbs,
          std::vector<SettingEntry>& out) {
  std::vector<std::string> path = prefix;
  path.push_back(s.id());
  std::vector<std::string> trail = crumbs;
  trail.push_back(s.title());
  for (const Field& f : s.fields()) {
    std::vector<std::string> fp = path;
    fp.push_back(f.id());
    out.push_back(SettingEntry{FieldPath(std::move(fp)), f.label(), f.help(), trail});
  }
  // Recursing after the field loop puts a section's own fields before any of its subsections'
  // fields.
  for (const Section& sub : s.subsections()) walk(sub, path, trail, out);
}
}  // namespace

std::vector<SettingEntry> Schema::walk_settings() const {
  std::vector<SettingEntry> out;
  for (const Section& s : sections_) walk(s, {}, {}, out);
  return out;
}

// The message texts are fixed Spanish strings; an unknown path is appended as given, and a wrong
// type names both kinds.
std::string FormikError::display() const {
  if (kind_ == Kind::UnknownPath) return "ruta de config desconocida: " + path_;
  return fmt::format("tipo de valor incorrecto: se esperaba {}, llegó {}", expected_, received_);
}

}  // namespace formik
