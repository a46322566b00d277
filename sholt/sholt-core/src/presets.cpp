// The ready-made configurations and the catalogue of widget kinds.
#include <array>

#include "sholt_core/config.hpp"
#include "sholt_core/pantalla.hpp"

namespace sholt_core {

namespace {

// Each entry gives a widget kind, its shown name, an icon and the two flags that
// widgets_for_surface reads as for_bar and for_sidebar. movrek is the only kind with both set, and
// no entry has neither.
constexpr std::array<WidgetCatalogEntry, 30> catalogue{{
    {"clock", "Reloj", "◷", true, false},
    {"workspaces", "Escritorios", "▦", true, false},
    {"window_tabs", "Pestañas (rail)", "▤", false, true},
    {"keyboard_layout", "Distribución de teclado", "⌨", true, false},
    {"window_list", "Ventanas (taskbar)", "▭", true, false},
    {"control", "Control (volumen/brillo)", "🔊", true, false},
    {"cava", "Visualizador (cava)", "♪", true, false},
    {"tray", "Bandeja (tray)", "▽", true, false},
    {"clipboard", "Portapapeles", "❏", true, false},
    {"weather", "Clima", "☁", true, false},
    {"astro", "Astro", "✶", true, false},
    {"movrek", "Pulso (reloj)", "♥", true, true},
    {"network", "Red / WiFi / VPN", "≋", true, false},
    {"bluetooth", "Bluetooth", "ᛒ", true, false},
    {"mpris", "Música (reproductor)", "♫", true, false},
    {"notifications", "Notificaciones", "⚑", true, false},
    {"session", "Sesión / energía", "⏻", true, false},
    {"marquesina", "Marquesina", "☰", true, false},
    {"clock_big", "Reloj grande", "◴", true, false},
    {"front_panel", "Front panel (CDE)", "▤", true, false},
    {"start_button", "Botón inicio", "◉", true, false},
    {"buscador", "Buscar (runner)", "🔍", true, false},
    {"dravo_input", "Dravo (barra)", "❯", true, false},
    {"dravo", "Dravo (shell completo)", "❯", false, true},
    {"terrak", "Terrak (archivos)", "files", false, true},
    {"navigator", "Navegador de archivos", "❖", false, true},
    {"search", "Buscar en el correo (IA)", "🔍", false, true},
    {"rag", "Correo IA (RAG)", "✨", false, true},
    {"tesvir", "Contextos de usuario", "◐", false, true},
    {"sesion", "Sistema y sesión", "⏻", false, true},
}};

// Builds a widget of the given kind with no properties; the three-argument form adds one property
// through WidgetSpec::with.
WidgetSpec w(std::string kind) { return WidgetSpec{std::move(kind), {}}; }
WidgetSpec w(std::string kind, std::string prop, Prop value) {
  return w(std::move(kind)).with(std::move(prop), std::move(value));
}
// text and num wrap a value in the Text and Float alternatives of Prop.
Prop text(std::string t) { return Prop::Text{std::move(t)}; }
Prop num(double v) { return Prop::Float{v}; }
// Builds a sidebar tab whose widget is a property-less widget of that kind; the preset below
// passes a pantalla key as both icon and kind.
SidebarTab tab(std::string icon, std::string label, std::string kind) {
  return SidebarTab(std::move(icon), std::move(label), w(std::move(kind)));
}

// Every other Config field keeps its default, and the menu style falls back to
// default_menu_style() when a caller names none.
Config with_surfaces(std::vector<Surface> surfaces, std::string menu_style = default_menu_style()) {
  Config c;
  c.general.menu_style = std::move(menu_style);
  c.surfaces = std::move(surfaces);
  return c;
}

}  // namespace

// Panels and backgrounds are offered all 30 kinds and sidebars the entries flagged for_sidebar.
// Every other surface kind, bars and docks included, gets the entries flagged for_bar. Catalogue
// order is kept.
std::vector<WidgetCatalogEntry> widgets_for_surface(SurfaceKind kind) {
  std::vector<WidgetCatalogEntry> out;
  for (const WidgetCatalogEntry& e : catalogue) {
    bool keep = kind == SurfaceKind::Panel || kind == SurfaceKind::Background ||
                (kind == SurfaceKind::Sidebar ? e.for_sidebar : e.for_bar);
    if (keep) out.push_back(e);
  }
  return out;
}

// The order of the four surfaces matters to layout::resolve. The bottom bar, listed first and not
// autohiding, reserves its strip before the sidebars. A thickness of 40.0f becomes 40 units after
// the saturating cast there. The dock, listed last and autohiding, reserves nothing and sits at
// the bottom of whatever free area the others left.
Config Config::preset() {
  Surface bar = Surface::bar(Anchor::Bottom);
  bar.name = "dravo";
  bar.thickness = 40.0f;
  bar.opacity = 0.62f;
  bar.autohide = false;
  bar.left = {w("start_button", "label", text("pirlet"))};
  bar.center = {w("dravo_input", "hotkey", text("F12"))};
  bar.right = {w("clock_big")};

  Surface nav = Surface::sidebar(Anchor::Left);
  nav.name = "navegador";
  nav.thickness = 44.0f;
  nav.opacity = 0.62f;
  nav.tabs_source = TabsSource::Aplicaciones;
  nav.left = {w("workspaces")};
  nav.tabs = {tab("categorias", "Aplicaciones", "categorias"), tab("files", "Terrak", "terrak")};
  nav.tabs_extra = {tab("sesion", "Sistema", "sesion")};

  Surface sys = Surface::sidebar(Anchor::Right);
  sys.name = "sistema";
  sys.thickness = 44.0f;
  sys.panel_width = 380.0f;
  sys.opacity = 0.62f;
  sys.tabs = {tab("bluetooth", "Bluetooth", "bluetooth"), tab("lusmet", "Lúsmet", "lusmet"),
              tab("sesion", "Sesión", "sesion"), tab("movrek", "Cuerpo", "movrek")};
  // The screens of the sidebar, less Bluetooth, Cielo and the four already on the rail.
  for (std::uint8_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14}) {
    // Each index is a row of the pantalla table, and its key serves as both the tab's icon and its
    // widget kind. For example, 10 gives icon and kind "clima" with the label "Clima y cielo".
    auto p = static_cast<pantalla::Pantalla>(i);
    sys.tabs_extra.push_back(
        tab(std::string(pantalla::key(p)), std::string(pantalla::label(p)), std::string(pantalla::key(p))));
  }

  Surface dock = Surface::dock(Anchor::Bottom);
  dock.name = "dock";
  dock.thickness = 160.0f;
  dock.padding = 12.0f;
  dock.gap = 12.0f;
  dock.opacity = 0.62f;
  dock.radius = 20.0f;
  dock.margin = 10.0f;
  dock.aux_flag = true;
  dock.autohide = true;
  dock.dock_reveal = DockReveal::Corner;
  dock.dock_bandeja = false;
  dock.dock_apps = {"terrak", "tirsen", "sarnet", "media", "drimel"};

  return with_surfaces({std::move(bar), std::move(nav), std::move(sys), std::move(dock)});
}

// Looks up a named layout by exact, case-sensitive comparison. "zandor" gives the full preset,
// each other known name a one- or two-surface Config with its own menu style, and any other name
// nullopt.
std::optional<Config> Config::vista_preset(std::string_view name) {
  if (name == "zandor") return preset();
  if (name == "dwm") {
    Surface s = Surface::bar(Anchor::Top);
    s.thickness = 22.0f;
    s.padding = 6.0f;
    s.gap = 8.0f;
    s.left = {w("workspaces"), w("layout")};
    // The "max" property is a Float, so the property map codec in serial.cpp writes num(70.0) back
    // as 70.0 rather than 70.
    s.center = {w("window_title", "max", num(70.0))};
    s.right = {w("keyboard_layout"), w("clock", "format", text("%a %d %H:%M"))};
    return with_surfaces({std::move(s)}, "list");
  }
  if (name == "hyprland") {
    Surface s = Surface::bar(Anchor::Top);
    s.thickness = 34.0f;
    s.padding = 10.0f;
    s.gap = 14.0f;
    s.radius = 10.0f;
    s.margin = 6.0f;
    s.aux_flag = true;
    s.left = {w("workspaces"), w("layout")};
    s.center = {w("window_title", "max", num(80.0))};
    s.right = {w("keyboard_layout"), w("volume"), w("cpu_meter"), w("clock")};
    return with_surfaces({std::move(s)}, "list");
  }
  if (name == "windows-xp") {
    Surface s = Surface::bar(Anchor::Bottom);
    s.thickness = 40.0f;
    s.aux_flag = true;
    s.left = {w("start_button", "label", text("Inicio"))};
    s.center = {w("window_list")};
    s.right = {w("tray"), w("volume"), w("clock", "format", text("%H:%M"))};
    return with_surfaces({std::move(s)}, "xp");
  }
  if (name == "windows-3.1") {
    Surface s = Surface::bar(Anchor::Top);
    s.thickness = 28.0f;
    s.left = {w("start_button", "label", text("Archivo")), w("window_title", "max", num(60.0))};
    s.center = {w("window_list")};
    s.right = {w("clock", "format", text("%H:%M"))};
    return with_surfaces({std::move(s)}, "list");
  }
  if (name == "mac") {
    Surface top = Surface::bar(Anchor::Top);
    top.thickness = 26.0f;
    top.padding = 10.0f;
    top.left = {w("start_button", "label", text("\uF8FF")), w("window_title", "max", num(60.0))};
    top.right = {w("volume"), w("tray"), w("clock", "format", text("%a %H:%M"))};
    Surface dock = Surface::dock(Anchor::Bottom);
    dock.thickness = 152.0f;
    dock.radius = 16.0f;
    dock.margin = 8.0f;
    dock.aux_flag = true;
    // Turning autohide off matters to layout::resolve only for surfaces that are not of kind Dock;
    // a Dock-kind surface reserves no space either way.
    dock.autohide = false;
    dock.dock_hide_on_input = false;
    dock.dock_apps = {"terrak", "tirsen", "drimel", "sarnet", "media"};
    return with_surfaces({std::move(top), std::move(dock)}, "grid");
  }
  if (name == "kde") {
    Surface s = Surface::bar(Anchor::Bottom);
    s.thickness = 36.0f;
    s.left = {w("start_button", "label", text("≡"))};
    s.center = {w("window_list")};
    s.right = {w("tray"), w("volume"), w("clock")};
    return with_surfaces({std::move(s)}, "grid");
  }
  if (name == "solaris") {
    Surface s = Surface::bar(Anchor::Bottom);
    s.thickness = 72.0f;
    s.center = {w("front_panel")};
    return with_surfaces({std::move(s)}, "grid");
  }
  return std::nullopt;
}

}  // namespace sholt_core
