/*
 * Turns widget specs into live widgets and renders their state. build reads a spec's kind, several
 * of which have aliases, and reads the widget's properties once at construction. Each widget's
 * tick then takes what it needs from a Snapshot, and view turns the stored state into a
 * WidgetView. The view is Empty when there is nothing to show yet. Unknown kinds become a
 * Placeholder carrying the kind string, and nombre_de_kind gives display names for the same kind
 * strings.
 */
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "sholt_core/widget.hpp"

namespace sholt_core::widget {

namespace {

// Readings out of 0..1 are clamped; a NaN reading counts as 0.
float unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Lowers only ASCII A–Z; every other byte, UTF-8 sequences included, passes through unchanged.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Clamps the reading to 0..1 first, with NaN as 0, then adds 0.5 before the saturating cast to an
// integer percent, so out-of-range readings print as if clamped.
std::string percent(float value) {
  return fmt::format("{}%", base::saturating_cast<std::int32_t>(unit(value) * 100.0f + 0.5f));
}

// "show_label", "label", "size" and "orientation" of the meters.
struct MeterLook {
  std::optional<std::string> label;
  MeterOrient orient;
  MeterSize size;
};
// show_label defaults to true, and label defaults to the meter's own name; size and orientation
// fall back to Medium and Vertical when absent or unrecognised.
MeterLook meter_look(const WidgetSpec& spec, std::string_view default_label) {
  MeterLook look;
  if (spec.bool_prop("show_label", true)) look.label = spec.str_prop("label", default_label);
  look.size = meter_size_from_str(spec.str_prop("size", "")).value_or(MeterSize::Medium);
  look.orient = meter_orient_from_str(spec.str_prop("orientation", "")).value_or(MeterOrient::Vertical);
  return look;
}

// Zero-pads to two digits; larger values print in full, e.g. 7 gives 07 and 123 gives 123.
void two(std::string& out, unsigned v) { fmt::format_to(std::back_inserter(out), "{:02}", v); }

}  // namespace

// Matches after base::trim and ASCII lowering, so "Row" and "ROW" both give Horizontal.
std::optional<MeterOrient> meter_orient_from_str(std::string_view text) {
  std::string t = lower_ascii(base::trim(text));
  if (t == "h" || t == "row" || t == "horizontal") return MeterOrient::Horizontal;
  if (t == "v" || t == "col" || t == "column" || t == "vertical") return MeterOrient::Vertical;
  return std::nullopt;
}

std::optional<MeterSize> meter_size_from_str(std::string_view text) {
  std::string t = lower_ascii(base::trim(text));
  if (t == "sm" || t == "small") return MeterSize::Small;
  if (t == "md" || t == "medium") return MeterSize::Medium;
  if (t == "lg" || t == "large") return MeterSize::Large;
  return std::nullopt;
}

namespace {
// The position in this table defines the LayoutGlyph values: entry i corresponds to the value i +
// 1, which both functions below rely on.
constexpr std::pair<std::string_view, std::string_view> glyphs[] = {
    {"master-stack", "[]="}, {"monocle", "[M]"},         {"grid", "[#]"},   {"columns", "|||"},
    {"rows", "==="},         {"centered-master", "|M|"}, {"spiral", "(@)"},
};
}  // namespace

// Slugs match exactly after base::trim, case included; e.g. "grid" gives the value 3.
std::optional<LayoutGlyph> layout_glyph_from_slug(std::string_view text) {
  std::string_view t = base::trim(text);
  for (std::size_t i = 0; i < std::size(glyphs); ++i)
    if (glyphs[i].first == t) return static_cast<LayoutGlyph>(i + 1);
  return std::nullopt;
}

std::string_view symbol(LayoutGlyph g) {
  auto i = static_cast<std::size_t>(g);
  // Values outside 1..7, such as 0, give an empty view, which LayoutIndicator treats as nothing to
  // show.
  return i >= 1 && i <= std::size(glyphs) ? glyphs[i - 1].second : std::string_view();
}

// ---------------------------------------------------------------------------------------------

Clock Clock::from_spec(const WidgetSpec& spec) {
  Clock c;
  // The default format is hour:minute; tick interprets it with its own subset of codes.
  c.formato_ = spec.str_prop("format", "%H:%M");
  return c;
}

// Expands a small set of %-codes from the snapshot's fields. Example: at hour 0, minute 5, "%I:%M
// %p" gives "12:05 AM", and hour 13 gives "01" for %I. An unknown code such as %q is copied as
// "%q", and a lone trailing % is kept.
void Clock::tick(const Snapshot& s) {
  std::string out;
  const std::string& f = formato_;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      out += f[i];
      continue;
    }
    if (i + 1 == f.size()) {
      out += '%';
      break;
    }
    char code = f[++i];
    switch (code) {
      case 'H': two(out, s.hour); break;
      case 'I': two(out, s.hour % 12 == 0 ? 12u : s.hour % 12u); break;
      case 'M': two(out, s.minute); break;
      case 'S': two(out, s.second); break;
      case 'd': two(out, s.day); break;
      case 'm': two(out, s.month); break;
      case 'Y': fmt::format_to(std::back_inserter(out), "{:04}", s.year); break;
      // Two-digit year from year % 100, so a year ending in 07 prints 07.
      case 'y': two(out, s.year % 100u); break;
      case 'p': out += s.hour < 12 ? "AM" : "PM"; break;
      case '%': out += '%'; break;
      default: out += '%'; out += code;
    }
  }
  texto_ = std::move(out);
}

WidgetView Clock::view() const {
  // Empty until the first tick, or whenever the format itself is empty.
  if (texto_.empty()) return WidgetView::Empty{};
  return WidgetView::Plain{texto_};
}

// medida picks the reading: 0 CPU, 1 RAM, 2 volume, and 3 or above brightness, matching tick; the
// default label is clamped to the last name the same way.
Meter Meter::from_spec(const WidgetSpec& spec, std::uint8_t medida) {
  static constexpr std::string_view labels[] = {"CPU", "RAM", "VOL", "BRI"};
  Meter m;
  m.medida_ = medida;
  MeterLook look = meter_look(spec, labels[std::min<std::size_t>(medida, 3)]);
  m.etiqueta_ = std::move(look.label);
  m.orient_ = look.orient;
  m.size_ = look.size;
  return m;
}

void Meter::tick(const Snapshot& s) {
  switch (medida_) {
    case 0: valor_ = s.cpu; break;
    case 1: valor_ = s.ram; break;
    case 2: valor_ = s.volume; break;
    default: valor_ = s.brightness; break;
  }
  // RAM shows used over total in GiB with one decimal, e.g. 2048 and 8192 MiB give "2.0/8.0G". A
  // muted volume shows "muted" while the bar keeps the volume level, and the other readings show a
  // percent.
  if (medida_ == 1)
    texto_ = fmt::format("{:.1f}/{:.1f}G", static_cast<float>(s.ram_used_mib) / 1024.0f,
                         static_cast<float>(s.ram_total_mib) / 1024.0f);
  else if (medida_ == 2 && s.muted)
    texto_ = "muted";
  else
    texto_ = percent(valor_);
}

// valor_ keeps the raw reading; only the bar fill is clamped here.
WidgetView Meter::view() const { return WidgetView::Meter{texto_, etiqueta_, unit(valor_), orient_, size_}; }

CpuCores CpuCores::from_spec(const WidgetSpec& spec) {
  CpuCores c;
  MeterLook look = meter_look(spec, "CPU");
  c.etiqueta_ = std::move(look.label);
  c.orient_ = look.orient;
  c.size_ = look.size;
  // A missing, negative or NaN max becomes 0, which tick treats as no cap.
  c.max_cores_ = base::saturating_cast<std::uint64_t>(std::fmax(spec.num_prop("max", 0.0), 0.0));
  return c;
}

void CpuCores::tick(const Snapshot& s) {
  // Uses no more entries than both the reported count and the loads list hold, then applies the
  // cap.
  std::size_t n = std::min<std::size_t>(s.core_count, s.core_loads.size());
  if (max_cores_ != 0 && max_cores_ < n) n = static_cast<std::size_t>(max_cores_);
  loads_.clear();
  float sum = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    loads_.push_back(unit(s.core_loads[i]));
    sum += loads_.back();
  }
  // With no cores the text is cleared, and view reports Empty because loads_ is empty too.
  if (n == 0) {
    texto_.clear();
    return;
  }
  // Average of the clamped loads, then the count: loads 0.2 and 0.6 give "40% (2)".
  texto_ = fmt::format("{} ({})", percent(sum / static_cast<float>(n)), n);
}

WidgetView CpuCores::view() const {
  if (loads_.empty()) return WidgetView::Empty{};
  return WidgetView::Cores{loads_, texto_, etiqueta_, orient_, size_};
}

void Moon::tick(const Snapshot& s) {
  static constexpr std::string_view names[] = {"Nueva", "Creciente",        "Cuarto creciente", "Gibosa creciente",
                                               "Llena", "Gibosa menguante", "Cuarto menguante", "Menguante"};
  fase_ = unit(s.moon_phase);
  // Picks one of eight names at the nearest eighth of the phase; the % 8 wraps a full phase back
  // onto "Nueva".
  nombre_ = names[base::saturating_cast<std::uint32_t>(8.0f * fase_ + 0.5f) % 8];
  // Moon shows nothing until its first tick, whatever the phase.
  valida_ = true;
}

WidgetView Moon::view() const {
  if (!valida_) return WidgetView::Empty{};
  return WidgetView::Moon{nombre_, fase_};
}

Astro Astro::from_spec(const WidgetSpec& spec) {
  Astro a;
  a.grado_ = spec.bool_prop("degree", true);
  a.nombre_signo_ = spec.bool_prop("name", true);
  return a;
}

void Astro::tick(const Snapshot& s) {
  static constexpr std::pair<std::string_view, std::string_view> signs[] = {
      {"Aries", "♈"},     {"Tauro", "♉"},       {"Géminis", "♊"}, {"Cáncer", "♋"},
      {"Leo", "♌"},       {"Virgo", "♍"},       {"Libra", "♎"},   {"Escorpio", "♏"},
      {"Sagitario", "♐"}, {"Capricornio", "♑"}, {"Acuario", "♒"}, {"Piscis", "♓"}};
  // Whole degrees folded into 0..359, with each sign spanning 30. Example: 95 gives sign 3
  // (Cáncer) at 5° with fraccion 5/30, and -10 folds to 350, which is Piscis at 20°.
  std::int32_t d = base::saturating_cast<std::int32_t>(s.sun_longitude) % 360;
  if (d < 0) d += 360;
  const std::int32_t sign = d / 30, g = d - 30 * sign;
  fraccion_ = static_cast<float>(g) / 30.0f;
  simbolo_ = std::string(signs[sign].second);
  std::string r;
  if (nombre_signo_) r = signs[sign].first;
  if (grado_) {
    if (!r.empty()) r += ' ';
    r += fmt::format("{}°", g);
  }
  // With both name and degree off, the label falls back to the glyph alone.
  if (!nombre_signo_ && !grado_) r = simbolo_;
  rotulo_ = std::move(r);
}

WidgetView Astro::view() const {
  // Every tick sets simbolo_, so this is empty only before the first one.
  if (simbolo_.empty()) return WidgetView::Empty{};
  return WidgetView::Badge{simbolo_, rotulo_, fraccion_};
}

void KbdLayout::tick(const Snapshot& s) { layout_ = s.kbd_layout; }

WidgetView KbdLayout::view() const {
  if (layout_.empty()) return WidgetView::Empty{};
  return WidgetView::Plain{layout_};
}

void LayoutIndicator::tick(const Snapshot& s) { glyph_ = s.layout; }

WidgetView LayoutIndicator::view() const {
  if (!glyph_) return WidgetView::Empty{};
  std::string_view sym = symbol(*glyph_);
  if (sym.empty()) return WidgetView::Empty{};  // a value outside the seven layouts
  return WidgetView::Plain{std::string(sym)};
}

WorkspaceSwitcher WorkspaceSwitcher::from_spec(const WidgetSpec& spec) {
  WorkspaceSwitcher w;
  double n = spec.num_prop("count", 9.0);
  // Count clamped to 0..16 with a default of 9; NaN skips the clamp and reaches the cast as is.
  w.count_ = base::saturating_cast<std::uint8_t>(std::isnan(n) ? n : std::clamp(n, 0.0, 16.0));
  return w;
}

void WorkspaceSwitcher::tick(const Snapshot& s) {
  word_ = s.workspace_word;
  active_ = s.active_workspace;
  reported_ = s.workspace_count;
}

WidgetView WorkspaceSwitcher::view() const {
  // A count reported by the snapshot overrides the configured one; an active value of 0 is shown
  // as workspace 1.
  std::uint8_t n = reported_ != 0 ? reported_ : count_;
  if (n == 0) return WidgetView::Empty{};
  return WidgetView::Workspaces{word_, active_ != 0 ? active_ : std::uint8_t{1}, n};
}

WindowTitle WindowTitle::from_spec(const WidgetSpec& spec) {
  WindowTitle w;
  // At least one character, default 80; a NaN max becomes 1 because fmax ignores NaN.
  w.max_ = base::saturating_cast<std::uint64_t>(std::fmax(spec.num_prop("max", 80.0), 1.0));
  return w;
}

void WindowTitle::tick(const Snapshot& s) { title_ = s.window_title; }

WidgetView WindowTitle::view() const {
  if (title_.empty()) return WidgetView::Empty{};
  // Cut between characters; a byte that starts no valid character counts as one.
  std::size_t pos = 0;
  // Counts code points, not bytes. Example with max 3: "abcdef" becomes "abc…", while "abc" is
  // shown whole.
  for (std::uint64_t n = 0; n < max_ && pos < title_.size(); ++n) base::next_code_point(title_, pos);
  if (pos >= title_.size()) return WidgetView::Plain{title_};
  return WidgetView::Plain{title_.substr(0, pos) + "…"};
}

StartButton StartButton::from_spec(const WidgetSpec& spec) {
  StartButton b;
  b.label_ = spec.str_prop("label", "⊞");
  return b;
}

WidgetView StartButton::view() const { return WidgetView::Plain{label_}; }

Buscador Buscador::from_spec(const WidgetSpec& spec) {
  Buscador b;
  b.label_ = spec.str_prop("label", "🔍 Buscar");
  b.tooltip_ = spec.str_prop("tooltip", "Buscar apps, archivos, cuentas y unidades");
  return b;
}

// Fraction 0, since the badge carries no progress.
WidgetView Buscador::view() const { return WidgetView::Badge{label_, tooltip_, 0.0f}; }

Movrek Movrek::from_spec(const WidgetSpec& spec) {
  Movrek m;
  m.zona_ = spec.bool_prop("zona", true);
  return m;
}

void Movrek::tick(const Snapshot& s) {
  // A zero bpm means no reading: everything is cleared and view shows Empty.
  if (s.heart_bpm == 0) {
    texto_.clear();
    detalle_.clear();
    fraccion_ = 0.0f;
    return;
  }
  fraccion_ = unit(s.heart_intensity);
  texto_ = fmt::format("{} {}", s.no_skin_contact ? "♡" : "♥", s.heart_bpm);
  std::string d = fmt::format("{} lpm", s.heart_bpm);
  if (zona_) {
    const float f = fraccion_;
    // Heart zones come from the clamped intensity: 0.75 gives zone 3, and anything below 0.5 is
    // rest.
    int zone = f >= 0.9f ? 5 : f >= 0.8f ? 4 : f >= 0.7f ? 3 : f >= 0.6f ? 2 : f >= 0.5f ? 1 : 0;
    d += zone ? fmt::format(" · zona {}", zone) : std::string(" · reposo");
  }
  if (s.no_skin_contact) d += " · sin contacto con la piel";
  // A zero battery is left out of the detail.
  if (s.watch_battery != 0) d += fmt::format(" · reloj {}%", s.watch_battery);
  detalle_ = std::move(d);
}

WidgetView Movrek::view() const {
  if (texto_.empty()) return WidgetView::Empty{};
  return WidgetView::Badge{texto_, detalle_, fraccion_};
}

WidgetView Placeholder::view() const { return WidgetView::Placeholder{kind_}; }

// ---------------------------------------------------------------------------------------------

std::unique_ptr<Widget> build(const WidgetSpec& spec) {
  // Kind names are compared exactly, and aliases such as title and window_title build the same
  // widget. Any other kind becomes a Placeholder that keeps the kind string for display.
  const std::string& k = spec.kind;
  if (k == "clock") return std::make_unique<Clock>(Clock::from_spec(spec));
  if (k == "cpu_meter") return std::make_unique<Meter>(Meter::from_spec(spec, 0));
  if (k == "ram_meter") return std::make_unique<Meter>(Meter::from_spec(spec, 1));
  if (k == "volume") return std::make_unique<Meter>(Meter::from_spec(spec, 2));
  if (k == "brightness") return std::make_unique<Meter>(Meter::from_spec(spec, 3));
  if (k == "cpu_cores" || k == "cpu_cores_meter") return std::make_unique<CpuCores>(CpuCores::from_spec(spec));
  if (k == "moon") return std::make_unique<Moon>();
  if (k == "astro") return std::make_unique<Astro>(Astro::from_spec(spec));
  if (k == "keyboard_layout" || k == "kbd_layout") return std::make_unique<KbdLayout>();
  if (k == "layout" || k == "layout_indicator") return std::make_unique<LayoutIndicator>();
  if (k == "workspaces" || k == "workspace_switcher")
    return std::make_unique<WorkspaceSwitcher>(WorkspaceSwitcher::from_spec(spec));
  if (k == "window_title" || k == "title") return std::make_unique<WindowTitle>(WindowTitle::from_spec(spec));
  if (k == "start_button") return std::make_unique<StartButton>(StartButton::from_spec(spec));
  if (k == "buscador" || k == "runner") return std::make_unique<Buscador>(Buscador::from_spec(spec));
  if (k == "movrek" || k == "pulso") return std::make_unique<Movrek>(Movrek::from_spec(spec));
  return std::make_unique<Placeholder>(k);
}

// Builds one widget per spec in the same order, unknown kinds included, so indices match the
// specs.
std::vector<std::unique_ptr<Widget>> build_all(const std::vector<WidgetSpec>& specs) {
  std::vector<std::unique_ptr<Widget>> out;
  out.reserve(specs.size());
  for (const WidgetSpec& s : specs) out.push_back(build(s));
  return out;
}

// Gives the display name for a kind, covering the same kinds and aliases as build; an unlisted
// kind is returned unchanged.
std::string nombre_de_kind(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"clock", "Reloj"},
      {"cpu_meter", "CPU"},
      {"ram_meter", "Memoria"},
      {"volume", "Volumen"},
      {"brightness", "Brillo"},
      {"cpu_cores", "CPU por núcleo"},
      {"cpu_cores_meter", "CPU por núcleo"},
      {"moon", "Luna"},
      {"astro", "Signo"},
      {"keyboard_layout", "Teclado"},
      {"kbd_layout", "Teclado"},
      {"layout", "Disposición"},
      {"layout_indicator", "Disposición"},
      {"workspaces", "Escritorios"},
      {"workspace_switcher", "Escritorios"},
      {"window_title", "Ventana activa"},
      {"title", "Ventana activa"},
      {"start_button", "Menú de inicio"},
      {"buscador", "Buscador"},
      {"runner", "Buscador"},
      {"movrek", "Pulso"},
      {"pulso", "Pulso"},
  };
  for (const auto& [k, name] : names)
    if (k == kind) return std::string(name);
  return std::string(kind);
}

}  // namespace sholt_core::widget
