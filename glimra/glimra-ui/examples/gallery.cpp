// Every widget of the toolkit on one static screen, in the dark theme or ("claro") the light one:
// scroll, tree, slider, switches, segmented control, badges, skeleton, panel, month calendar,
// date and time text, icons at three sizes and an open context menu. Not part of the program; the
// window test runs it under its own X server.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "glimra_icons/icons.hpp"
#include "glimra_theme/theme.hpp"
#include "glimra_ui/runtime.hpp"
#include "glimra_widget_badge/badge.hpp"
#include "glimra_widget_calendar/calendar.hpp"
#include "glimra_widget_context_menu/context_menu.hpp"
#include "glimra_widget_datetime_picker/datetime.hpp"
#include "glimra_widget_panel/panel.hpp"
#include "glimra_widget_scroll/scroll.hpp"
#include "glimra_widget_segmented/segmented.hpp"
#include "glimra_widget_skeleton/skeleton.hpp"
#include "glimra_widget_slider/slider.hpp"
#include "glimra_widget_switch/switch.hpp"
#include "glimra_widget_tree/tree.hpp"

namespace {

using glimra_compositor::Color;
using glimra_layout::Dimension;
using glimra_ui::View;

enum class Msg { Nada };

// The theme's sixteen slots; chosen once in main before the window opens.
glimra_theme::Theme g_tema = glimra_theme::Theme::default_theme();

Color slot(std::size_t i) {
  const glimra_theme::Color c = g_tema.colors[i];
  return Color{c.r, c.g, c.b, c.a};
}
// Slots by role: ground, surface, sunken, hover, selection, text, secondary, muted, danger, line, accent.
Color fondo() { return slot(0); }
Color superficie() { return slot(1); }
Color hundido() { return slot(2); }
Color seleccion() { return slot(7); }
Color hover() { return slot(8); }
Color texto() { return slot(9); }
Color secundario() { return slot(10); }
Color apagado() { return slot(11); }
Color peligro() { return slot(12); }
Color linea() { return slot(13); }
Color acento() { return slot(14); }

using glimra_layout::px;

View<Msg> etiqueta(std::string t, float size, Color c) { return View<Msg>{}.text_aligned(std::move(t), size, c, 0); }

View<Msg> caja(float w, float h) {
  View<Msg> v;
  v.style().size = {px(w), px(h)};
  v.style().flex_shrink = 0;
  return v;
}

View<Msg> fila(float gap) {
  View<Msg> v;
  v.style().align_items = glimra_layout::AlignItems::Center;
  v.style().gap.width = px(gap);
  return v;
}

View<Msg> columna(float w, float gap) {
  View<Msg> v;
  v.style().flex_direction = glimra_layout::FlexDirection::Column;
  v.style().size.width = px(w);
  v.style().gap.height = px(gap);
  v.style().flex_shrink = 0;
  return v;
}

// A small heading over each widget.
View<Msg> seccion(std::string titulo, View<Msg> cuerpo) {
  View<Msg> col;
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.style().gap.height = px(6);
  col.child(etiqueta(std::move(titulo), 11, secundario())).child(std::move(cuerpo));
  return col;
}

View<Msg> desplazable() {
  View<Msg> contenido = columna(280, 0);
  for (int i = 1; i <= 12; ++i) {
    View<Msg> linea_ = caja(280, 24);
    linea_.style().align_items = glimra_layout::AlignItems::Center;
    linea_.style().padding.left = px(8);
    linea_.child(etiqueta("Línea " + std::to_string(i) + " del cuerpo desplazable", 12.5f, texto()));
    contenido.child(std::move(linea_));
  }
  glimra_widget_scroll::ScrollPalette p = glimra_widget_scroll::ScrollPalette::defaults();
  p.track = hundido();
  p.thumb = linea();
  p.thumb_hover = acento();
  View<Msg> s =
      glimra_widget_scroll::scroll_y<Msg>(72, 12 * 24, 120, std::move(contenido), p, [](float) { return Msg::Nada; });
  s.background(superficie()).radius(6);
  return s;
}

View<Msg> arbol() {
  using glimra_widget_tree::TreeRow;
  glimra_widget_tree::TreeSpec<Msg> spec;
  spec.palette = {superficie(), seleccion(), hover(), texto(), secundario(), secundario(), linea(), acento()};
  spec.guides = true;
  const auto nodo = [](std::string label, std::uint32_t depth, bool hijos, bool abierto, bool sel = false) {
    TreeRow<Msg> r;
    r.label = std::move(label);
    r.depth = depth;
    r.has_children = hijos;
    r.expanded = abierto;
    r.selected = sel;
    r.on_toggle = r.on_select = Msg::Nada;
    return r;
  };
  spec.rows.push_back(nodo("Cartas", 0, true, true));
  spec.rows.push_back(nodo("Natal", 1, true, true));
  spec.rows.push_back(nodo("Tránsitos de hoy", 2, false, false, true));
  spec.rows.push_back(nodo("Revolución solar", 2, false, false));
  spec.rows.back().progress = 0.6f;
  spec.rows.push_back(nodo("Sinastría", 1, true, false));
  spec.rows.push_back(nodo("Efemérides", 0, true, false));
  View<Msg> t = glimra_widget_tree::tree_view_con<Msg>(std::move(spec), nullptr, {});
  View<Msg> marco = caja(280, 6 * 26 + 8);
  marco.radius(6).clip() = true;
  marco.child(std::move(t));
  return marco;
}

View<Msg> deslizadores() {
  glimra_widget_slider::SliderPalette p = glimra_widget_slider::SliderPalette::defaults();
  p.track = hundido();
  p.fill = acento();
  p.track_hover = hover();
  p.label = secundario();
  p.value = texto();
  View<Msg> col = columna(300, 4);
  col.child(glimra_widget_slider::slider_view<Msg>("Orbe", 7.5f, 0, 10, p, [](float) { return Msg::Nada; }));
  col.child(glimra_widget_slider::slider_view<Msg>("Ángulo", 215, 0, 360, p, [](float) { return Msg::Nada; }));
  return col;
}

View<Msg> interruptores() {
  const glimra_widget_switch::SwitchPalette p{linea(), acento(), Color::rgba8(0xF8, 0xF8, 0xFA)};
  View<Msg> f = fila(10);
  f.child(glimra_widget_switch::switch_view<Msg>(1, Msg::Nada, p)).child(etiqueta("Activado", 12.5f, texto()));
  f.child(glimra_widget_switch::switch_view<Msg>(0, Msg::Nada, p)).child(etiqueta("Desactivado", 12.5f, texto()));
  return f;
}

View<Msg> segmentos() {
  const glimra_widget_segmented::SegmentedPalette p{hundido(), acento(), fondo(), secundario(), hover()};
  View<Msg> s = glimra_widget_segmented::segmented_view<Msg>({"Día", "Semana", "Mes", "Año"}, 2, p,
                                                             [](std::size_t) { return Msg::Nada; });
  View<Msg> marco = caja(300, 28);
  marco.child(std::move(s));
  return marco;
}

View<Msg> insignias() {
  using glimra_widget_badge::BadgeKind;
  View<Msg> f = fila(8);
  for (BadgeKind k : {BadgeKind::Blue, BadgeKind::Green, BadgeKind::Amber, BadgeKind::Red, BadgeKind::Grey})
    f.child(glimra_widget_badge::dot_badge_view<Msg>(k));
  f.child(caja(8, 8));
  f.child(glimra_widget_badge::count_badge_view<Msg>(7, BadgeKind::Blue));
  f.child(glimra_widget_badge::count_badge_view<Msg>(42, BadgeKind::Green));
  f.child(glimra_widget_badge::count_badge_view<Msg>(128, BadgeKind::Red));
  return f;
}

View<Msg> esqueleto() {
  View<Msg> c = caja(300, 40);
  c.style().position = glimra_layout::Position::Relative;
  c.radius(6).clip() = true;
  c.child(glimra_widget_skeleton::skeleton_view<Msg>({hundido(), hover()}));
  return c;
}

View<Msg> panel() {
  const glimra_widget_panel::PanelStyle estilo{superficie(), acento(), 8, 0.9f, 0.04f};
  View<Msg> p = caja(300, 64);
  p.background(superficie()).radius(8).border(1, linea());
  p.paint_with(glimra_widget_panel::panel_signature_painter(estilo));
  p.style().flex_direction = glimra_layout::FlexDirection::Column;
  p.style().padding = {px(12), px(12), px(10), px(10)};
  p.style().gap.height = px(4);
  p.child(etiqueta("Panel", 14, texto())).child(etiqueta("Superficie con línea de acento", 12, secundario()));
  return p;
}

View<Msg> calendario() {
  using namespace std::chrono;
  glimra_widget_calendar::CalendarPalette p{superficie(), texto(), secundario(), hover(),
                                            acento(),     fondo(), acento(),     acento()};
  p.soft_accent.a = 0.25f;
  const year_month_day hoy{year{2024}, month{3}, day{12}}, elegido{year{2024}, month{3}, day{20}};
  glimra_widget_calendar::OnNav<Msg> nav = std::make_shared<const std::function<Msg(std::int32_t, std::uint32_t)>>(
      [](std::int32_t, std::uint32_t) { return Msg::Nada; });
  glimra_widget_calendar::OnPick<Msg> pick = std::make_shared<const std::function<Msg(glimra_widget_calendar::Date)>>(
      [](glimra_widget_calendar::Date) { return Msg::Nada; });
  return glimra_widget_calendar::calendar_view_ext<Msg>(2024, 3, elegido, hoy, false, {}, p, std::move(nav),
                                                        std::move(pick));
}

// The date and time field as text: a parsed date and time shown in the field's formats.
View<Msg> fecha_hora() {
  namespace dt = glimra_widget_datetime_picker;
  const auto fecha = dt::parsear_fecha("2024-03-20");
  const auto hora = dt::Hora::parsear("9:30 pm");
  std::string t = fecha ? dt::formatear_fecha(*fecha, dt::FormatoFecha::Largo) : "fecha no válida";
  t += "   " + (hora ? hora->formatear(false) : std::string("--:--"));
  View<Msg> campo = caja(240, 30);
  campo.style().align_items = glimra_layout::AlignItems::Center;
  campo.style().padding.left = px(10);
  campo.background(hundido()).radius(6).border(1, linea());
  campo.child(etiqueta(std::move(t), 13, texto()));
  return campo;
}

View<Msg> iconos() {
  using glimra_icons::Icon;
  const Icon muestra[] = {Icon::at(0),  Icon::at(8),  Icon::at(17), Icon::at(29),  Icon::at(41), Icon::at(53),
                          Icon::at(66), Icon::at(78), Icon::heart,  Icon::segment, Icon::upscale};
  View<Msg> col = columna(1100, 10);
  for (float lado : {15.0f, 24.0f, 48.0f}) {
    View<Msg> f = fila(lado < 20 ? 14 : 12);
    f.child(caja(0, lado));
    View<Msg> nombre = etiqueta(std::to_string(static_cast<int>(lado)) + " px", 11, secundario());
    nombre.style().size.width = px(40);
    f.child(std::move(nombre));
    for (Icon i : muestra) {
      View<Msg> c = caja(lado, lado);
      c.style().position = glimra_layout::Position::Relative;
      c.child(glimra_icons::icon_view<Msg>(i, texto(), lado < 20 ? 1.6f : 1.8f));
      f.child(std::move(c));
    }
    col.child(std::move(f));
  }
  return col;
}

View<Msg> galeria() {
  View<Msg> a = columna(280, 18), b = columna(300, 18), c = columna(260, 18);
  a.child(seccion("DESPLAZAMIENTO", desplazable())).child(seccion("ÁRBOL", arbol()));
  b.child(seccion("DESLIZADORES", deslizadores()))
      .child(seccion("INTERRUPTORES", interruptores()))
      .child(seccion("CONTROL SEGMENTADO", segmentos()))
      .child(seccion("INSIGNIAS", insignias()))
      .child(seccion("ESQUELETO", esqueleto()))
      .child(seccion("PANEL", panel()));
  c.child(seccion("CALENDARIO", calendario())).child(seccion("FECHA Y HORA", fecha_hora()));
  View<Msg> columnas = fila(32);
  columnas.style().align_items = glimra_layout::AlignItems::FlexStart;
  columnas.child(std::move(a)).child(std::move(b)).child(std::move(c));

  View<Msg> raiz;
  raiz.style().flex_direction = glimra_layout::FlexDirection::Column;
  raiz.style().padding = {px(28), px(28), px(24), px(24)};
  raiz.style().gap.height = px(20);
  raiz.style().size = {Dimension::percent(100), Dimension::percent(100)};
  raiz.background(fondo());
  raiz.child(etiqueta(std::string("Galería de controles · ") + std::string(g_tema.name), 20, texto()));
  raiz.child(std::move(columnas)).child(seccion("ICONOS", iconos()));
  return raiz;
}

// The context menu, open over the right of the screen with a title, a checked item, a shortcut,
// a disabled item, a separator, a submenu and a dangerous item.
View<Msg> menu() {
  using glimra_widget_context_menu::ContextMenuItem;
  glimra_widget_context_menu::ContextMenuSpec<Msg> spec;
  spec.on_dismiss = Msg::Nada;
  spec.on_pick = std::make_shared<const std::function<Msg(std::size_t)>>([](std::size_t) { return Msg::Nada; });
  spec.x = 920;
  spec.y = 70;
  spec.viewport_w = 1200;
  spec.viewport_h = 860;
  spec.active = 1;
  spec.palette = {hover(),
                  seleccion(),
                  texto(),
                  texto(),
                  secundario(),
                  apagado(),
                  peligro(),
                  secundario(),
                  secundario(),
                  acento(),
                  superficie(),
                  linea(),
                  Color{0, 0, 0, 0},
                  {superficie(), acento(), 8, 0.9f, 0.04f},
                  8};
  spec.title = "Carta natal";
  const auto item = [](std::string label) {
    ContextMenuItem i;
    i.label = std::move(label);
    return i;
  };
  ContextMenuItem abrir = item("Abrir"), aspectos = item("Mostrar aspectos"), exportar = item("Exportar"),
                  imprimir = item("Imprimir"), separador, borrar = item("Borrar");
  abrir.shortcut = "Ctrl+O";
  abrir.glyph = "\u2605";
  aspectos.checked = true;
  exportar.submenu = {item("PNG"), item("PDF")};
  imprimir.enabled = false;
  separador.separator = true;
  borrar.danger = true;
  spec.items = {abrir, aspectos, exportar, imprimir, separador, borrar};
  return glimra_widget_context_menu::context_menu_view_ex<Msg>(std::move(spec), {});
}

struct Galeria {
  struct Model {};
  using Msg = ::Msg;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) { return galeria(); }
  static std::optional<View<Msg>> view_overlay(const Model&) { return menu(); }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

struct GaleriaOscura : Galeria {
  static constexpr std::string_view titulo = "glimra · galería oscura";
};
struct GaleriaClara : Galeria {
  static constexpr std::string_view titulo = "glimra · galería clara";
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "claro") == 0) {
    g_tema = *glimra_theme::Theme::by_name("Light");
    glimra_ui::run<GaleriaClara>();
  }
  g_tema = *glimra_theme::Theme::by_name("Dark");
  glimra_ui::run<GaleriaOscura>();
}
