#pragma once
// The desktop shell's configuration: global settings, the surfaces it draws (bars, panels,
// docks, sidebars, backgrounds) with their widgets, tabs and dock options, the notice rules and
// the watch switches. Plain values throughout: copies are deep, nothing is shared.
#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "formik/formik.hpp"

namespace sholt_core {

enum class SurfaceKind : std::uint8_t { Bar, Panel, Dock, Sidebar, Background };
enum class Anchor : std::uint8_t { Top, Bottom, Left, Right };
enum class DockIndicator : std::uint8_t { Dot, Bar, None };
// How a dock sits against an input bar on the same edge.
enum class DockEncaje : std::uint8_t { Dentro, Encima };
// How an autohidden dock comes back: touching the edge, or the hot corner.
enum class DockReveal : std::uint8_t { Hover, Corner };
// Where a sidebar takes its tabs from: its own lists, or the desktop's applications.
enum class TabsSource : std::uint8_t { Propias, Aplicaciones };

// The id texts the settings use ("bar", "top", "dot", "dentro", "hover").
std::string_view id(SurfaceKind k);
std::string_view id(Anchor a);
std::string_view id(DockIndicator d);
std::string_view id(DockEncaje e);
std::string_view id(DockReveal r);
std::optional<Anchor> anchor_from_id(std::string_view text);
std::optional<SurfaceKind> surface_kind_from_id(std::string_view text);
// The four kinds a form offers; a background has no option of its own.
std::vector<formik::EnumOption> surface_kind_options();

std::string default_timezone();
std::string default_menu_style();
std::string default_dravo_key();
std::string default_output();

// A widget property value: a form value of one of the first four kinds (Bool, Int, Float, Text).
// The other kinds mean nothing to a widget: it reads them as a missing property, and the JSON and
// wire forms leave them out.
using Prop = formik::FieldValue;

struct WidgetSpec {
  std::string kind;                    // "clock", "workspaces", "dravo_input", …
  std::map<std::string, Prop> props;   // ordered by the name's bytes

  // A copy of this widget with props[name] = value (a previous value under that name is dropped).
  WidgetSpec with(std::string name, Prop value) &&;
  WidgetSpec with(std::string name, Prop value) const&;
  // Float as is, Int converted; anything else (or nothing) gives the default.
  double num_prop(std::string_view name, double fallback) const;
  std::string str_prop(std::string_view name, std::string_view fallback) const;
  bool bool_prop(std::string_view name, bool fallback) const;

  friend bool operator==(const WidgetSpec&, const WidgetSpec&) = default;
};

// One tooth of a sidebar.
struct SidebarTab {
  std::string icon;
  std::string label;
  WidgetSpec widget;
  bool aux_flag = false;

  SidebarTab() = default;
  SidebarTab(std::string icon_name, std::string shown, WidgetSpec opens)
      : icon(std::move(icon_name)), label(std::move(shown)), widget(std::move(opens)) {}
  friend bool operator==(const SidebarTab&, const SidebarTab&) = default;
};

struct FloatingCard {
  std::vector<WidgetSpec> widgets;
  std::optional<std::string> title;
  std::array<float, 4> placement{};  // carried unchanged
  friend bool operator==(const FloatingCard&, const FloatingCard&) = default;
};

struct EnergiaCfg {
  std::vector<std::string> lista;
  double valor_a = 25.0;
  double valor_b = 0.7;
  double valor_c = 50.0;
  std::int64_t cuenta = 900;
  bool flag_a = true;
  bool flag_b = false;
  friend bool operator==(const EnergiaCfg&, const EnergiaCfg&) = default;
};

struct Localidad {
  std::string nombre;
  std::array<double, 2> coords{};  // latitude, longitude
  friend bool operator==(const Localidad&, const Localidad&) = default;
};

struct UbicacionCfg {
  std::vector<Localidad> localidades;
  friend bool operator==(const UbicacionCfg&, const UbicacionCfg&) = default;
};

struct General {
  std::string timezone = default_timezone();
  std::string aux_text;
  std::string menu_style = default_menu_style();
  std::string dravo_bg;
  std::string dravo_key = default_dravo_key();
  std::string clock_font;
  std::string date_font;
  std::vector<std::string> aux_list;
  EnergiaCfg energia;
  UbicacionCfg ubicacion;
  std::int32_t aux_a = 0;
  std::int32_t aux_b = 0;
  float dravo_height = 0.45f;
  float dravo_width = 1.0f;
  float clock_size = 22.0f;
  float date_size = 10.0f;
  bool dientes_outside = false;
  bool docked = true;
  bool diente_dos_pasos = false;
  bool clock_digital = true;
  bool fantasmas_en_input = false;
  bool dientes_animados = true;
  friend bool operator==(const General&, const General&) = default;
};

// A surface's sizes, edge and kind: what its wire form carries of it besides the contents.
struct SurfaceShape {
  float thickness = 32.0f;
  float padding = 12.0f;
  float gap = 16.0f;
  float opacity = 1.0f;
  float radius = 0.0f;
  float margin = 0.0f;
  float aux_size = 0.0f;
  float panel_width = 280.0f;
  bool autohide = false;
  bool aux_flag = false;
  Anchor anchor = Anchor::Top;
  SurfaceKind kind = SurfaceKind::Bar;
  friend bool operator==(const SurfaceShape&, const SurfaceShape&) = default;
};

struct Surface : SurfaceShape {
  std::string name;
  std::vector<WidgetSpec> left;
  std::vector<WidgetSpec> center;
  std::vector<WidgetSpec> right;
  std::vector<FloatingCard> cards;
  std::string output = default_output();
  std::vector<std::string> aux_list;
  std::vector<SidebarTab> tabs;
  std::vector<SidebarTab> tabs_extra;
  std::vector<std::string> dock_apps;
  float dock_icon = 44.0f;
  float dock_zoom = 1.9f;
  float dock_zoom_radius = 110.0f;
  float dock_align = 50.0f;
  bool enabled = true;
  bool dock_dodge = false;
  DockReveal dock_reveal = DockReveal::Hover;
  bool dock_hide_on_input = true;
  bool dock_windows = true;
  bool dock_group = true;
  bool dock_labels = true;
  DockEncaje dock_encaje = DockEncaje::Dentro;
  bool dock_bandeja = true;
  std::optional<bool> reserve;  // none = "auto" (follows General::docked)
  std::optional<bool> aux_override;
  TabsSource tabs_source = TabsSource::Propias;
  DockIndicator dock_indicator = DockIndicator::Dot;

  static Surface bar(Anchor a);
  static Surface dock(Anchor a);
  static Surface sidebar(Anchor a);  // 44 px rail
  static Surface background();

  friend bool operator==(const Surface&, const Surface&) = default;
};

struct ReglaAviso {
  std::string nombre;
  bool destacada = false;
  bool activa = false;

  // The rule a source has until the user changes it.
  static ReglaAviso de_fabrica(std::string_view name);
  friend bool operator==(const ReglaAviso&, const ReglaAviso&) = default;
};

struct Avisos {
  std::vector<ReglaAviso> reglas;  // sorted by nombre, one per name when built through con

  ReglaAviso regla(std::string_view name) const;
  Avisos con(ReglaAviso rule) const;
  friend bool operator==(const Avisos&, const Avisos&) = default;
};

struct Vigilancia {
  bool vigila_0 = true;
  bool vigila_1 = true;
  bool vigila_2 = true;
  bool vigila_3 = true;
  bool vigila_4 = true;
  bool vigila_5 = true;
  bool vigila_6 = true;
  bool vigila_7 = true;
  friend bool operator==(const Vigilancia&, const Vigilancia&) = default;
};

struct Config : formik::Configurable {
  General general;
  std::vector<Surface> surfaces;
  Avisos avisos;
  Vigilancia vigilancia;

  // Whether an enabled bar at that edge holds the shell input ("dravo_input").
  bool hay_input_en(Anchor a) const;
  // The thickness (at least 1) of the first enabled bar at that edge holding the input.
  std::optional<float> grosor_input_en(Anchor a) const;
  // Whether the teeth of surface `index` open in two steps.
  bool diente_dos_pasos_en(std::size_t index) const;

  // The suite compositor's own layout.
  static Config preset();
  // A desktop-style configuration by exact name ("zandor", "dwm", "mac", …).
  static std::optional<Config> vista_preset(std::string_view name);

  formik::Schema schema() const override;
  std::expected<void, formik::FormikError> apply(const formik::FieldPath& path, formik::FieldValue value) override;

  friend bool operator==(const Config& a, const Config& b) {
    return a.general == b.general && a.surfaces == b.surfaces && a.avisos == b.avisos && a.vigilancia == b.vigilancia;
  }
};

struct WidgetCatalogEntry {
  std::string_view kind;
  std::string_view label;
  std::string_view glyph;
  bool for_bar;
  bool for_sidebar;
  friend bool operator==(const WidgetCatalogEntry&, const WidgetCatalogEntry&) = default;
};

// The catalogue rows that suit a surface kind, in catalogue order.
std::vector<WidgetCatalogEntry> widgets_for_surface(SurfaceKind kind);

}  // namespace sholt_core
