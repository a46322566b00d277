/*
 * Implements the configuration helpers: id texts for the enumerations, typed reads of widget
 * props, surface presets, notice rules with factory defaults, and the lookup of the bar that holds
 * the shell input. Each helper depends only on its arguments. The one exception is the rvalue
 * overload of with, which changes the spec in place before moving it out.
 */
#include <algorithm>
#include <cmath>

#include "sholt_core/config.hpp"

namespace sholt_core {

std::string_view id(SurfaceKind k) {
  // Indexed by the enum's value, so this order must match the enum declaration.
  static constexpr std::string_view ids[] = {"bar", "panel", "dock", "sidebar", "background"};
  return ids[static_cast<std::size_t>(k)];
}
std::string_view id(Anchor a) {
  static constexpr std::string_view ids[] = {"top", "bottom", "left", "right"};
  return ids[static_cast<std::size_t>(a)];
}
std::string_view id(DockIndicator d) {
  static constexpr std::string_view ids[] = {"dot", "bar", "none"};
  return ids[static_cast<std::size_t>(d)];
}
// Any value other than Dentro reads as "encima".
std::string_view id(DockEncaje e) { return e == DockEncaje::Dentro ? "dentro" : "encima"; }
std::string_view id(DockReveal r) { return r == DockReveal::Hover ? "hover" : "corner"; }

std::optional<Anchor> anchor_from_id(std::string_view text) {
  // Exact, case-sensitive match against id; unknown text gives nullopt.
  for (Anchor a : {Anchor::Top, Anchor::Bottom, Anchor::Left, Anchor::Right})
    if (id(a) == text) return a;
  return std::nullopt;
}

std::optional<SurfaceKind> surface_kind_from_id(std::string_view text) {
  for (SurfaceKind k :
       {SurfaceKind::Bar, SurfaceKind::Panel, SurfaceKind::Dock, SurfaceKind::Sidebar, SurfaceKind::Background})
    if (id(k) == text) return k;
  return std::nullopt;
}

std::vector<formik::EnumOption> surface_kind_options() {
  // Background is left out, so a form cannot offer it.
  return {{"bar", "Barra"}, {"panel", "Panel"}, {"dock", "Dock"}, {"sidebar", "Sidebar"}};
}

std::string default_timezone() { return "auto"; }
std::string default_menu_style() { return "list"; }
std::string default_dravo_key() { return "Alt+Enter"; }
std::string default_output() { return "*"; }

WidgetSpec WidgetSpec::with(std::string name, Prop value) && {
  // Replaces any value already stored under that name.
  props.insert_or_assign(std::move(name), std::move(value));
  return std::move(*this);
}

WidgetSpec WidgetSpec::with(std::string name, Prop value) const& {
  // Copies the spec, then reuses the rvalue overload on the copy.
  return WidgetSpec(*this).with(std::move(name), std::move(value));
}

double WidgetSpec::num_prop(std::string_view name, double fallback) const {
  // The map's default comparator is not transparent, so find needs a std::string key.
  auto it = props.find(std::string(name));
  if (it == props.end()) return fallback;
  if (const auto* f = it->second.get_if<Prop::Float>()) return f->value;
  // Int is converted, so a Float of 3.0 and an Int of 3 both give 3.0.
  if (const auto* i = it->second.get_if<Prop::Int>()) return static_cast<double>(i->value);
  return fallback;
}

std::string WidgetSpec::str_prop(std::string_view name, std::string_view fallback) const {
  auto it = props.find(std::string(name));
  if (it != props.end())
    if (const auto* t = it->second.get_if<Prop::Text>()) return t->value;
  return std::string(fallback);
}

bool WidgetSpec::bool_prop(std::string_view name, bool fallback) const {
  auto it = props.find(std::string(name));
  if (it != props.end())
    if (const auto* b = it->second.get_if<Prop::Bool>()) return b->value;
  return fallback;
}

Surface Surface::bar(Anchor a) {
  Surface s;
  s.kind = SurfaceKind::Bar;
  s.anchor = a;
  return s;
}

Surface Surface::dock(Anchor a) {
  Surface s;
  s.kind = SurfaceKind::Dock;
  s.anchor = a;
  return s;
}

Surface Surface::sidebar(Anchor a) {
  Surface s;
  s.kind = SurfaceKind::Sidebar;
  s.anchor = a;
  s.thickness = 44.0f;
  return s;
}

Surface Surface::background() {
  Surface s;
  s.kind = SurfaceKind::Background;
  s.anchor = Anchor::Top;
  return s;
}

ReglaAviso ReglaAviso::de_fabrica(std::string_view name) {
  // Only the listed names get flags; any other name has both false. For example, "correo" gives
  // destacada and activa, while "captura" gives only activa.
  ReglaAviso r{std::string(name), false, false};
  for (std::string_view n : {"correo", "unidad", "tiempo"})
    if (name == n) r.destacada = r.activa = true;
  for (std::string_view n : {"notificacion", "captura", "energia", "hueco", "disparo"})
    if (name == n) r.activa = true;
  return r;
}

ReglaAviso Avisos::regla(std::string_view name) const {
  for (const ReglaAviso& r : reglas)
    if (r.nombre == name) return r;
  // Without a stored rule the factory rule applies, so an unknown name still gets an answer.
  return ReglaAviso::de_fabrica(name);
}

Avisos Avisos::con(ReglaAviso rule) const {
  Avisos out;
  // Drops every stored rule with that name, so duplicates collapse into the new rule.
  for (const ReglaAviso& r : reglas)
    if (r.nombre != rule.nombre) out.reglas.push_back(r);
  out.reglas.push_back(std::move(rule));
  // The stable sort keeps the result ordered by nombre: adding "b" to [a, c] gives [a, b, c].
  std::stable_sort(out.reglas.begin(), out.reglas.end(),
                   [](const ReglaAviso& a, const ReglaAviso& b) { return a.nombre < b.nombre; });
  return out;
}

namespace {
bool holds_input(const Surface& s) {
  // Only the three widget lists are searched; cards and tabs do not count.
  for (const auto* list : {&s.left, &s.center, &s.right})
    for (const WidgetSpec& w : *list)
      if (w.kind == "dravo_input") return true;
  return false;
}

const Surface* input_bar(const std::vector<Surface>& surfaces, Anchor a) {
  // The first matching surface in list order wins.
  for (const Surface& s : surfaces)
    if (s.enabled && s.kind == SurfaceKind::Bar && s.anchor == a && holds_input(s)) return &s;
  return nullptr;
}
}  // namespace

bool Config::hay_input_en(Anchor a) const { return input_bar(surfaces, a) != nullptr; }

std::optional<float> Config::grosor_input_en(Anchor a) const {
  const Surface* s = input_bar(surfaces, a);
  if (!s) return std::nullopt;
  // fmax floors the result at 1: a zero thickness gives 1, and so does a NaN thickness.
  return std::fmax(s->thickness, 1.0f);
}

bool Config::diente_dos_pasos_en(std::size_t index) const {
  // With the global switch off, no surface opens in two steps.
  if (!general.diente_dos_pasos) return false;
  // A right-anchored sidebar never opens in two steps; other sidebars do.
  if (index < surfaces.size() && surfaces[index].kind == SurfaceKind::Sidebar)
    return surfaces[index].anchor != Anchor::Right;
  // Any other surface, and any index past the end, follows the global setting.
  return true;
}

}  // namespace sholt_core
