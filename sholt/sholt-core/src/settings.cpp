/*
 * Builds the settings form for a Config and writes edits back into it. Config::schema puts three
 * fixed sections first, built from the general settings, and then adds one section per surface.
 * Which fields a surface section gets depends on its kind, through fields_of and surface_field.
 * Config::apply takes a two-segment path (section, field) and routes it either to a general,
 * sidebar or avisos setting or, for a section named surfaceN, to apply_surface_field on
 * surfaces[N]. Values are matched by kind: numbers take Int or Float, text takes Text or Choice,
 * and a value of the wrong kind for a known field is ignored; only an unknown path returns an
 * error.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "sholt_core/settings.hpp"

namespace sholt_core {

using formik::Control;
using formik::EnumOption;
using formik::Field;
using formik::FieldPath;
using formik::FieldValue;
using formik::FormikError;
using formik::Schema;
using formik::Section;

namespace {

Field toggle(std::string id, std::string label, bool on) {
  return Field(std::move(id), std::move(label), FieldValue::Bool{on}, Control::Toggle{});
}

// The form stores the value as a double; min, max and step only shape the slider control, and
// apply bounds values with its own ranges, which need not match these.
Field slider(std::string id, std::string label, float value, double min, double max, double step) {
  return Field(std::move(id), std::move(label), FieldValue::Float{static_cast<double>(value)},
               Control::Slider{min, max, step});
}

// Folds autohide, dock_dodge and dock_reveal into the single dock_appear choice, the inverse of
// the dock_appear branch in apply_surface_field. With autohide off the result is fixed whatever
// the other two hold; with it on, dodge wins over dock_reveal.
std::string_view appear_id(const Surface& s) {
  if (!s.autohide) return "fixed";
  if (s.dock_dodge) return "dodge";
  return s.dock_reveal == DockReveal::Corner ? "corner" : "autohide";
}

// Encodes the tri-state reserve: no value is auto, true is reserva, false is flota; the reserve
// branch of apply_surface_field reads the same three ids back.
std::string_view reserve_id(const std::optional<bool>& r) {
  if (!r) return "auto";
  return *r ? "reserva" : "flota";
}

// Builds the form field for one surface property id, showing the surface's current values. The id
// strings must match those in fields_of and in apply_surface_field, because an edit comes back
// with the same id as its path segment.
Field surface_field(std::string_view id_, const Surface& s) {
  const std::string fid(id_);
  if (id_ == "kind") return Field::dropdown(fid, "Tipo", std::string(id(s.kind)), surface_kind_options());
  if (id_ == "thickness")
    return slider(fid, s.kind == SurfaceKind::Sidebar ? "Ancho del rail" : "Grosor", s.thickness, 16, 200, 1);
  if (id_ == "panel_width") return slider(fid, "Ancho del panel desplegado", s.panel_width, 120, 600, 10);
  if (id_ == "reserve")
    return Field::dropdown(
        fid, "Panel: acople al escritorio", std::string(reserve_id(s.reserve)),
        {{"auto", "Automático (global)"}, {"reserva", "Reserva su ancho"}, {"flota", "Flota encima"}});
  if (id_ == "autohide") return toggle(fid, "Autoesconder", s.autohide);
  if (id_ == "dock_appear")
    return Field::dropdown(fid, "Cómo aparece", std::string(appear_id(s)),
                           {{"corner", "Hotcorner · lo revela la esquina caliente"},
                            {"autohide", "Autohide · asoma al rozar el borde"},
                            {"fixed", "Fijo · siempre a la vista"},
                            {"dodge", "Esquiva ventanas · se va sólo si lo tapan"}})
        .help(
            "Fijo = siempre a la vista. Esquina = lo revela el gesto `reveal-dock` del compositor (en el preset, "
            "abajo-centro). Roce = asoma al tocar el borde. Esquiva = se va sólo si una ventana lo tapa.");
  if (id_ == "dock_hide_on_input")
    return toggle(fid, "Apartarse al escribir", s.dock_hide_on_input)
        .help("Con el input del shell en el mismo borde, el dock se esconde mientras tipeás.");
  if (id_ == "dock_icon") return slider(fid, "Tamaño del ícono", s.dock_icon, 24, 96, 2);
  if (id_ == "dock_zoom")
    return slider(fid, "Lupa (magnificación)", s.dock_zoom, 1, 3, 0.05)
        .help("1 = sin lupa. El grosor de la superficie tiene que dar para el ícono magnificado.");
  if (id_ == "dock_zoom_radius") return slider(fid, "Alcance de la lupa", s.dock_zoom_radius, 40, 320, 10);
  if (id_ == "dock_windows") return toggle(fid, "Mostrar ventanas abiertas", s.dock_windows);
  if (id_ == "dock_group")
    return toggle(fid, "Agrupar ventanas en su app", s.dock_group)
        .help("Las ventanas de una app fijada se cuentan bajo su ícono en vez de repetirlo al lado.");
  if (id_ == "dock_labels") return toggle(fid, "Rótulo al pasar el puntero", s.dock_labels);
  if (id_ == "dock_bandeja")
    return toggle(fid, "Pintar la bandeja", s.dock_bandeja)
        .help("Apagada, quedan los íconos solos — para cuando el dock comparte nivel con la barra del input.");
  if (id_ == "dock_indicator")
    return Field::dropdown(fid, "Marca de «está corriendo»", std::string(id(s.dock_indicator)),
                           {{"dot", "Puntitos (uno por ventana)"}, {"bar", "Barrita"}, {"none", "Ninguna"}});
  if (id_ == "dock_align")
    return slider(fid, "Dónde se planta (%)", s.dock_align, 0, 100, 1)
        .help("A lo largo del borde: 0 = al inicio, 50 = centrado, 100 = al final.");
  if (id_ == "dock_encaje")
    return Field::dropdown(
               fid, "Contra la barra del input", std::string(id(s.dock_encaje)),
               {{"dentro", "Dentro · toma el grosor de la barra"}, {"encima", "Encima · se apoya sobre ella"}})
        .help("Sólo cuenta si hay una barra con el input del shell en este mismo borde.");
  if (id_ == "padding") return slider(fid, "Padding", s.padding, 0, 48, 1);
  if (id_ == "gap") return slider(fid, "Separación entre widgets", s.gap, 0, 48, 1);
  if (id_ == "opacity") return slider(fid, "Opacidad del fondo", s.opacity, 0, 1, 0.05);
  if (id_ == "radius") return slider(fid, "Esquinas redondeadas", s.radius, 0, 32, 1);
  // Every id not matched above gets the margin slider, so a new id in fields_of needs its own
  // branch before this line.
  return slider(fid, "Margen al borde (flotante)", s.margin, 0, 48, 1);  // "margin"
}

// Lists, in display order, the property ids shown for each surface kind; surface_section adds
// fields in exactly this order. Panel and Background omit sizing and dock fields, and only Sidebar
// shows panel_width and reserve.
std::vector<std::string_view> fields_of(SurfaceKind k) {
  switch (k) {
    case SurfaceKind::Bar: return {"kind", "thickness", "autohide", "padding", "gap", "opacity", "radius", "margin"};
    case SurfaceKind::Panel: return {"kind", "opacity", "radius", "margin"};
    case SurfaceKind::Dock:
      return {"kind",
              "thickness",
              "dock_appear",
              "dock_hide_on_input",
              "dock_icon",
              "dock_zoom",
              "dock_zoom_radius",
              "dock_windows",
              "dock_group",
              "dock_labels",
              "dock_bandeja",
              "dock_indicator",
              "dock_align",
              "dock_encaje",
              "padding",
              "gap",
              "opacity",
              "radius",
              "margin"};
    case SurfaceKind::Sidebar:
      return {"kind",    "thickness", "panel_width", "reserve", "autohide",
              "padding", "gap",       "opacity",     "radius",  "margin"};
    case SurfaceKind::Background: return {"kind", "opacity", "radius"};
  }
  // Reached only for a value outside the enumerators, whose section then has no fields.
  return {};
}

// A number field's value: an integer is converted, a float taken; anything else is none.
std::optional<double> number_of(const FieldValue& v) {
  if (const auto* f = v.get_if<FieldValue::Float>()) return f->value;
  if (const auto* i = v.get_if<FieldValue::Int>()) return static_cast<double>(i->value);
  return std::nullopt;
}

// A text field's value: a text or a choice.
const std::string* text_of(const FieldValue& v) {
  // The returned pointer aims into v, so it is valid only while v is alive and unchanged.
  if (const auto* t = v.get_if<FieldValue::Text>()) return &t->value;
  if (const auto* c = v.get_if<FieldValue::Choice>()) return &c->value;
  return nullptr;
}

// A value that is not Bool leaves dst unchanged.
void set_bool(bool& dst, const FieldValue& v) {
  if (const auto* b = v.get_if<FieldValue::Bool>()) dst = b->value;
}

// Narrowing that saturates to the infinities instead of leaving the float range.
float to_f32(double v) {
  // Example: 1e40 exceeds float's max and becomes +infinity instead of a conversion outside
  // float's range.
  constexpr double top = std::numeric_limits<float>::max();
  if (v > top) return std::numeric_limits<float>::infinity();
  if (v < -top) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// A NaN edit stays NaN, as the sizes do; only finite and infinite values are bounded.
void set_clamped(float& dst, const FieldValue& v, double lo, double hi) {
  // Example with bounds 0 and 1: 1.7 becomes 1.0, -3 becomes 0.0, an infinity becomes the nearer
  // bound, and a non-number value leaves dst as it was.
  if (auto n = number_of(v)) dst = to_f32(std::isnan(*n) ? *n : std::clamp(*n, lo, hi));
}

// No bounds: negative sizes and NaN pass through, and values beyond float range saturate to
// infinity.
void set_f32(float& dst, const FieldValue& v) {
  if (auto n = number_of(v)) dst = to_f32(*n);
}

// "surface" then an unsigned decimal (an optional leading "+"), nothing else.
std::optional<std::size_t> surface_index(std::string_view seg) {
  // Examples: "surface3", "surface+3" and "surface03" all give 3, while "surface", "surface-1" and
  // "surface3x" give none.
  if (!seg.starts_with("surface")) return std::nullopt;
  std::string_view digits = seg.substr(7);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Because the digits are checked by hand first, from_chars can fail here only on a value too
  // large for size_t.
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;  // too large
  return n;
}

}  // namespace

formik::Section surface_section(std::size_t index, const Surface& surface) {
  // The id uses the zero-based index that surface_index parses back in Config::apply, while the
  // visible title counts from one, so surfaces[0] shows as "Superficie 1".
  Section s = Section("surface" + std::to_string(index), "Superficie " + std::to_string(index + 1))
                  .icon("\U0001F39B")
                  .help("Configuración particular de esta superficie (su tipo decide el formulario).");
  // The field set follows surface.kind at build time, so a section built before a kind edit keeps
  // the old field set.
  for (std::string_view f : fields_of(surface.kind)) s = std::move(s).field(surface_field(f, surface));
  return s;
}

// Writes one edited value into a surface by property id. Every known id returns success even when
// the value has the wrong kind or an unrecognised choice id; in that case the surface is left
// unchanged. Only an unknown id returns unknown_path. It also accepts anchor, which surface_field
// never offers, and does not filter by kind, so a dock_* edit also lands on a non-dock surface.
std::expected<void, FormikError> apply_surface_field(Surface& s, std::string_view field, const FieldValue& v) {
  const std::string* text = text_of(v);
  // An unrecognised kind id is ignored, and the surface keeps its kind.
  if (field == "kind") {
    if (text)
      if (auto k = surface_kind_from_id(*text)) s.kind = *k;
  } else if (field == "anchor") {
    if (text)
      if (auto a = anchor_from_id(*text)) s.anchor = *a;
  } else if (field == "thickness") {
    set_f32(s.thickness, v);
  } else if (field == "panel_width") {
    set_f32(s.panel_width, v);
  } else if (field == "padding") {
    set_f32(s.padding, v);
  } else if (field == "gap") {
    set_f32(s.gap, v);
  } else if (field == "opacity") {
    set_clamped(s.opacity, v, 0.0, 1.0);
  } else if (field == "radius") {
    // Negative values, and NaN (which fails the > 0 test), become 0; there is no upper bound.
    if (auto n = number_of(v)) s.radius = *n > 0 ? to_f32(*n) : 0.0f;
  } else if (field == "margin") {
    if (auto n = number_of(v)) s.margin = *n > 0 ? to_f32(*n) : 0.0f;
  } else if (field == "dock_icon") {
    // Stored bounds are 16–128, wider than the form's 24–96 slider; dock_zoom below likewise
    // allows up to 4 against the slider's 3.
    set_clamped(s.dock_icon, v, 16.0, 128.0);
  } else if (field == "dock_zoom") {
    set_clamped(s.dock_zoom, v, 1.0, 4.0);
  } else if (field == "dock_zoom_radius") {
    // Floor of 1 with no ceiling; NaN also becomes 1 because the comparison fails.
    if (auto n = number_of(v)) s.dock_zoom_radius = *n > 1 ? to_f32(*n) : 1.0f;
  } else if (field == "dock_align") {
    set_clamped(s.dock_align, v, 0.0, 100.0);
  } else if (field == "autohide") {
    set_bool(s.autohide, v);
  } else if (field == "dock_hide_on_input") {
    set_bool(s.dock_hide_on_input, v);
  } else if (field == "dock_windows") {
    set_bool(s.dock_windows, v);
  } else if (field == "dock_group") {
    set_bool(s.dock_group, v);
  } else if (field == "dock_labels") {
    set_bool(s.dock_labels, v);
  } else if (field == "dock_bandeja") {
    set_bool(s.dock_bandeja, v);
  } else if (field == "reserve") {
    // Only a text or a choice writes; a stray value of another kind keeps the user's setting.
    if (text)
      s.reserve = *text == "flota" ? std::optional(false) : *text == "reserva" ? std::optional(true) : std::nullopt;
  } else if (field == "dock_indicator") {
    if (text)
      s.dock_indicator = *text == "none"  ? DockIndicator::None
                         : *text == "bar" ? DockIndicator::Bar
                                          : DockIndicator::Dot;
  } else if (field == "dock_encaje") {
    // Anything but encima selects Dentro.
    if (text) s.dock_encaje = *text == "encima" ? DockEncaje::Encima : DockEncaje::Dentro;
  } else if (field == "dock_appear") {
    // Expands the single choice back into three flags, the inverse of appear_id. fixed and dodge
    // leave dock_reveal untouched, so the reveal mode is kept when the user passes through them.
    // hover is accepted as another name for autohide, and unknown text changes nothing.
    if (text) {
      if (*text == "fixed") {
        s.autohide = s.dock_dodge = false;
      } else if (*text == "autohide" || *text == "hover") {
        s.autohide = true;
        s.dock_dodge = false;
        s.dock_reveal = DockReveal::Hover;
      } else if (*text == "corner") {
        s.autohide = true;
        s.dock_dodge = false;
        s.dock_reveal = DockReveal::Corner;
      } else if (*text == "dodge") {
        s.autohide = s.dock_dodge = true;
      }
    }
  } else {
    return std::unexpected(FormikError::unknown_path(std::string(field)));
  }
  return {};
}

// Three fixed sections come first, then one section per surface in vector order, so the section id
// surfaceN refers to surfaces[N] as they stood when the schema was built.
Schema Config::schema() const {
  const General& g = general;
  Schema out =
      Schema()
          .section(Section("general", "Dravo")
                       .icon("▦")
                       .field(slider("dravo_height", "Dravo · alto del drawer", g.dravo_height, 0.1, 1.0, 0.05)
                                  .help("Fracción de la pantalla que despliega el drawer del shell (sin maximizar)."))
                       .field(slider("dravo_width", "Dravo · ancho del drawer", g.dravo_width, 0.2, 1.0, 0.05)
                                  .help("Fracción del ancho de pantalla que ocupa el drawer. 1 = todo el ancho."))
                       .field(Field::text("dravo_bg", "Dravo · color de fondo", g.dravo_bg)
                                  .help("Hex #rrggbb del fondo del drawer. Vacío = el del tema."))
                       .field(Field::text("dravo_key", "Dravo · tecla de apertura", g.dravo_key)
                                  .help("Ej. F12. Default Alt+Enter. El grab global lo aplica el atajo de zandor.")))
          .section(Section("sidebar", "Sidebar")
                       .icon("▤")
                       .field(toggle("dientes_outside", "Dientes afuera (franja saliente)", g.dientes_outside)
                                  .help("Off = rail adentro (overlay estilo quorin). On = rail afuera."))
                       .field(toggle("docked", "Espacio: panel fijo", g.docked)
                                  .help("On = el PANEL del sidebar reserva su ancho al desplegarse; Off = flota por "
                                        "encima. (La franja de los dientes la gobierna 'Autoesconder', no esto.)"))
                       .field(toggle("diente_dos_pasos", "Dientes de dos pasos", g.diente_dos_pasos)
                                  .help("On = el primer click activa el diente y el segundo despliega su panel.")))
          .section(Section("avisos", "Avisos")
                       .icon("◈")
                       .field(toggle("fantasmas_en_input", "Fantasmas en el input", g.fantasmas_en_input)
                                  .help("On = los íconos aparecen a la derecha de lo que tecleás cuando tienen algo "
                                        "que decir. Off = el input queda limpio y quien avisa es el diente del rail. "
                                        "Off ahorra CPU: los fantasmas animan sobre la barra, que es la superficie "
                                        "más cara."))
                       .field(toggle("dientes_animados", "Dientes animados", g.dientes_animados)
                                  .help("On = el diente late cuando la CPU se calienta o la flota se cae. Off = ícono "
                                        "quieto (el contador del diente sigue). Si apagás esto y los fantasmas, nada "
                                        "te llama.")));
  for (std::size_t i = 0; i < surfaces.size(); ++i) out = std::move(out).section(surface_section(i, surfaces[i]));
  return out;
}

std::expected<void, FormikError> Config::apply(const FieldPath& path, FieldValue value) {
  // Errors report the whole path as displayed, not just the field.
  auto unknown = [&] { return std::unexpected(FormikError::unknown_path(path.display())); };
  // Every accepted path is exactly a section then a field; a path with one or three segments fails
  // as unknown.
  if (path.segments.size() != 2) return unknown();
  const std::string& section = path.segments[0];
  const std::string& field = path.segments[1];
  General& g = general;

  if (section == "general") {
    const std::string* text = text_of(value);
    // Text settings take Text or Choice values. timezone, clock_font and date_font are writable
    // here although schema builds no fields for them.
    std::string* target = field == "timezone"     ? &g.timezone
                          : field == "dravo_key"  ? &g.dravo_key
                          : field == "dravo_bg"   ? &g.dravo_bg
                          : field == "clock_font" ? &g.clock_font
                          : field == "date_font"  ? &g.date_font
                                                  : nullptr;
    if (target) {
      // A value that is not text, sent to a known text field, is ignored and still returns
      // success.
      if (text) *target = *text;
    } else if (field == "dravo_height") {
      set_clamped(g.dravo_height, value, 0.1, 1.0);
    } else if (field == "dravo_width") {
      set_clamped(g.dravo_width, value, 0.2, 1.0);
    } else if (field == "clock_size") {
      set_clamped(g.clock_size, value, 12.0, 48.0);
    } else if (field == "date_size") {
      set_clamped(g.date_size, value, 7.0, 20.0);
    } else if (field == "clock_digital") {
      set_bool(g.clock_digital, value);
    } else {
      return unknown();
    }
    return {};
  }
  if (section == "sidebar") {
    bool* target = field == "dientes_outside"    ? &g.dientes_outside
                   : field == "docked"           ? &g.docked
                   : field == "diente_dos_pasos" ? &g.diente_dos_pasos
                                                 : nullptr;
    // An unknown field is an error, but a value that is not Bool, sent to a known field, is
    // ignored.
    if (!target) return unknown();
    set_bool(*target, value);
    return {};
  }
  if (section == "avisos") {
    bool* target = field == "fantasmas_en_input" ? &g.fantasmas_en_input
                   : field == "dientes_animados" ? &g.dientes_animados
                                                 : nullptr;
    if (!target) return unknown();
    set_bool(*target, value);
    return {};
  }
  // The fixed section names are checked first; anything else must be surfaceN with N below the
  // current surface count, otherwise the path is unknown. Example: with two surfaces, surface1 is
  // the last valid section and surface2 fails.
  auto index = surface_index(section);
  if (!index || *index >= surfaces.size()) return unknown();
  return apply_surface_field(surfaces[*index], field, value);
}

}  // namespace sholt_core
