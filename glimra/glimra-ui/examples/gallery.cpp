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

// The single message every handler below produces; update ignores it, so nothing on the screen
// ever changes.
enum class Msg { Nothing };

// The theme's sixteen slots; chosen once in main before the window opens.
glimra_theme::Theme g_theme = glimra_theme::Theme::default_theme();

// Copies one theme slot into the compositor's colour type, component by component; g_theme is read
// on each call, so the colours follow whatever main chose before run starts.
Color slot(std::size_t i) {
  const glimra_theme::Color c = g_theme.colors[i];
  return Color{c.r, c.g, c.b, c.a};
}
// Slots by role: ground, surface, sunken, hover, selection, text, secondary, muted, danger, line, accent.
Color background() { return slot(0); }
// Each helper reads a fixed slot; the index in the code, not the role list above, decides which
// colour is used.
Color surface() { return slot(1); }
Color sunken() { return slot(2); }
// Slot 7 here and slot 8 for hover, the reverse of the order in the list above.
Color selection() { return slot(7); }
Color hover() { return slot(8); }
Color texto() { return slot(9); }
Color secondary() { return slot(10); }
Color muted() { return slot(11); }
Color danger() { return slot(12); }
Color line() { return slot(13); }
// Slot 14; slot 0 is the ground, and slots 3 to 6 and 15 are never read in this file.
Color accent() { return slot(14); }

using glimra_layout::px;

// Every caption in the gallery goes through here, so every text view is built with the same
// alignment argument.
View<Msg> label_text(std::string t, float size, Color c) { return View<Msg>{}.text_aligned(std::move(t), size, c, 0); }

// A fixed width and height; flex_shrink 0 keeps that size when a tight parent would otherwise
// squeeze it.
View<Msg> box(float w, float h) {
  View<Msg> v;
  v.style().size = {px(w), px(h)};
  v.style().flex_shrink = 0;
  return v;
}

// Children are centred across the row and spaced by gap pixels horizontally.
View<Msg> row(float gap) {
  View<Msg> v;
  v.style().align_items = glimra_layout::AlignItems::Center;
  v.style().gap.width = px(gap);
  return v;
}

// A fixed-width stack with gap pixels between children; like box, it is kept from shrinking.
View<Msg> column(float w, float gap) {
  View<Msg> v;
  v.style().flex_direction = glimra_layout::FlexDirection::Column;
  v.style().size.width = px(w);
  v.style().gap.height = px(gap);
  v.style().flex_shrink = 0;
  return v;
}

// A small heading over each widget.
View<Msg> section(std::string title, View<Msg> body) {
  // Heading over body with 6 px between; the heading uses the secondary colour at 11 px.
  View<Msg> col;
  col.style().flex_direction = glimra_layout::FlexDirection::Column;
  col.style().gap.height = px(6);
  col.child(label_text(std::move(title), 11, secondary())).child(std::move(body));
  return col;
}

// Twelve 24 px lines inside a 280 px column, so the content is 288 px tall.
View<Msg> scrollable() {
  View<Msg> content = column(280, 0);
  for (int i = 1; i <= 12; ++i) {
    View<Msg> line_ = box(280, 24);
    line_.style().align_items = glimra_layout::AlignItems::Center;
    line_.style().padding.left = px(8);
    line_.child(label_text("Línea " + std::to_string(i) + " del cuerpo desplazable", 12.5f, texto()));
    content.child(std::move(line_));
  }
  glimra_widget_scroll::ScrollPalette p = glimra_widget_scroll::ScrollPalette::defaults();
  p.track = sunken();
  p.thumb = line();
  p.thumb_hover = accent();
  View<Msg> s =
      glimra_widget_scroll::scroll_y<Msg>(72, 12 * 24, 120, std::move(content), p, [](float) { return Msg::Nothing; });
  s.background(surface()).radius(6);
  return s;
}

// Six rows in depth order; the widget draws guides between levels and uses the eight-colour
// palette below.
View<Msg> tree() {
  using glimra_widget_tree::TreeRow;
  glimra_widget_tree::TreeSpec<Msg> spec;
  spec.palette = {surface(), selection(), hover(), texto(), secondary(), secondary(), line(), accent()};
  spec.guides = true;
  // Every row gets Nothing for both toggle and select, so clicks change nothing; sel defaults to
  // false, and only "Tránsitos de hoy" sets it.
  const auto node = [](std::string label, std::uint32_t depth, bool has_kids, bool open, bool sel = false) {
    TreeRow<Msg> r;
    r.label = std::move(label);
    r.depth = depth;
    r.has_children = has_kids;
    r.expanded = open;
    r.selected = sel;
    r.on_toggle = r.on_select = Msg::Nothing;
    return r;
  };
  spec.rows.push_back(node("Cartas", 0, true, true));
  spec.rows.push_back(node("Natal", 1, true, true));
  spec.rows.push_back(node("Tránsitos de hoy", 2, false, false, true));
  spec.rows.push_back(node("Revolución solar", 2, false, false));
  // back() is the row just pushed, "Revolución solar", so only it carries a progress value.
  spec.rows.back().progress = 0.6f;
  spec.rows.push_back(node("Sinastría", 1, true, false));
  spec.rows.push_back(node("Efemérides", 0, true, false));
  View<Msg> t = glimra_widget_tree::tree_view_con<Msg>(std::move(spec), nullptr, {});
  // The 6 matches the six rows pushed above; clip with the radius keeps the tree inside the
  // rounded frame.
  View<Msg> frame = box(280, 6 * 26 + 8);
  frame.radius(6).clip() = true;
  frame.child(std::move(t));
  return frame;
}

// Both sliders share one palette built from the theme; 7.5 lies in 0–10 and 215 in 0–360, and
// moving them yields Nothing.
View<Msg> sliders() {
  glimra_widget_slider::SliderPalette p = glimra_widget_slider::SliderPalette::defaults();
  p.track = sunken();
  p.fill = accent();
  p.track_hover = hover();
  p.label = secondary();
  p.value = texto();
  View<Msg> col = column(300, 4);
  col.child(glimra_widget_slider::slider_view<Msg>("Orbe", 7.5f, 0, 10, p, [](float) { return Msg::Nothing; }));
  col.child(glimra_widget_slider::slider_view<Msg>("Ángulo", 215, 0, 360, p, [](float) { return Msg::Nothing; }));
  return col;
}

// One switch with 1 and one with 0, each followed by its caption; the palette's third colour is a
// fixed near-white, not a theme slot.
View<Msg> switches() {
  const glimra_widget_switch::SwitchPalette p{line(), accent(), Color::rgba8(0xF8, 0xF8, 0xFA)};
  View<Msg> f = row(10);
  f.child(glimra_widget_switch::switch_view<Msg>(1, Msg::Nothing, p)).child(label_text("Activado", 12.5f, texto()));
  f.child(glimra_widget_switch::switch_view<Msg>(0, Msg::Nothing, p)).child(label_text("Desactivado", 12.5f, texto()));
  return f;
}

// The 2 is the index of "Mes" among the four labels; picking any segment yields Nothing.
View<Msg> segments() {
  const glimra_widget_segmented::SegmentedPalette p{sunken(), accent(), background(), secondary(), hover()};
  View<Msg> s = glimra_widget_segmented::segmented_view<Msg>({"Día", "Semana", "Mes", "Año"}, 2, p,
                                                             [](std::size_t) { return Msg::Nothing; });
  // The 300 × 28 box fixes the control's size, since the segmented view itself is given none.
  View<Msg> frame = box(300, 28);
  frame.child(std::move(s));
  return frame;
}

// One dot per badge kind, an 8 × 8 empty box as a spacer, then count badges with one, two and
// three digits.
View<Msg> badges() {
  using glimra_widget_badge::BadgeKind;
  View<Msg> f = row(8);
  for (BadgeKind k : {BadgeKind::Blue, BadgeKind::Green, BadgeKind::Amber, BadgeKind::Red, BadgeKind::Grey})
    f.child(glimra_widget_badge::dot_badge_view<Msg>(k));
  f.child(box(8, 8));
  f.child(glimra_widget_badge::count_badge_view<Msg>(7, BadgeKind::Blue));
  f.child(glimra_widget_badge::count_badge_view<Msg>(42, BadgeKind::Green));
  f.child(glimra_widget_badge::count_badge_view<Msg>(128, BadgeKind::Red));
  return f;
}

// The relative box and clip hold the skeleton inside a rounded 300 × 40 area.
View<Msg> skeleton() {
  View<Msg> c = box(300, 40);
  c.style().position = glimra_layout::Position::Relative;
  c.radius(6).clip() = true;
  c.child(glimra_widget_skeleton::skeleton_view<Msg>({sunken(), hover()}));
  return c;
}

View<Msg> panel() {
  // The same five values reappear as the panel entry of the context menu palette below.
  const glimra_widget_panel::PanelStyle panel_style{surface(), accent(), 8, 0.9f, 0.04f};
  View<Msg> p = box(300, 64);
  p.background(surface()).radius(8).border(1, line());
  // Background, radius and border are drawn by the view; the painter adds the panel's own marks on
  // top.
  p.paint_with(glimra_widget_panel::panel_signature_painter(panel_style));
  p.style().flex_direction = glimra_layout::FlexDirection::Column;
  p.style().padding = {px(12), px(12), px(10), px(10)};
  p.style().gap.height = px(4);
  p.child(label_text("Panel", 14, texto())).child(label_text("Superficie con línea de acento", 12, secondary()));
  return p;
}

// The shown month, "today" and the chosen day are fixed instead of read from the clock, so every
// run draws the same calendar.
View<Msg> calendar() {
  using namespace std::chrono;
  glimra_widget_calendar::CalendarPalette p{surface(), texto(),      secondary(), hover(),
                                            accent(),  background(), accent(),    accent()};
  // The soft accent starts as the theme accent and has its alpha lowered to 0.25.
  p.soft_accent.a = 0.25f;
  const year_month_day today{year{2024}, month{3}, day{12}}, chosen{year{2024}, month{3}, day{20}};
  // Both callbacks ignore their arguments, so navigating or picking a day yields Nothing.
  glimra_widget_calendar::OnNav<Msg> nav = std::make_shared<const std::function<Msg(std::int32_t, std::uint32_t)>>(
      [](std::int32_t, std::uint32_t) { return Msg::Nothing; });
  glimra_widget_calendar::OnPick<Msg> pick = std::make_shared<const std::function<Msg(glimra_widget_calendar::Date)>>(
      [](glimra_widget_calendar::Date) { return Msg::Nothing; });
  return glimra_widget_calendar::calendar_view_ext<Msg>(2024, 3, chosen, today, false, {}, p, std::move(nav),
                                                        std::move(pick));
}

// The date and time field as text: a parsed date and time shown in the field's formats.
View<Msg> date_time() {
  namespace dt = glimra_widget_datetime_picker;
  // If either parse fails, the text falls back to "fecha no válida" or "--:--"; the two parts are
  // joined by three spaces.
  const auto date = dt::parsear_fecha("2024-03-20");
  const auto time = dt::Hora::parsear("9:30 pm");
  std::string t = date ? dt::formatear_fecha(*date, dt::FormatoFecha::Largo) : "fecha no válida";
  t += "   " + (time ? time->formatear(false) : std::string("--:--"));
  View<Msg> field = box(240, 30);
  field.style().align_items = glimra_layout::AlignItems::Center;
  field.style().padding.left = px(10);
  field.background(sunken()).radius(6).border(1, line());
  field.child(label_text(std::move(t), 13, texto()));
  return field;
}

// Eight icons picked by index and three by name, drawn in rows at 15, 24 and 48 px.
View<Msg> icons() {
  using glimra_icons::Icon;
  const Icon sample[] = {Icon::at(0),  Icon::at(8),  Icon::at(17), Icon::at(29),  Icon::at(41), Icon::at(53),
                         Icon::at(66), Icon::at(78), Icon::heart,  Icon::segment, Icon::upscale};
  View<Msg> col = column(1100, 10);
  for (float side : {15.0f, 24.0f, 48.0f}) {
    // Only the 15 px row counts as small: it gets a 14 px gap and 1.6 as the icon's third
    // argument, while the others get 12 and 1.8.
    View<Msg> f = row(side < 20 ? 14 : 12);
    // A zero-width box as tall as the icons, so every row is at least side pixels high.
    f.child(box(0, side));
    View<Msg> name = label_text(std::to_string(static_cast<int>(side)) + " px", 11, secondary());
    // A fixed 40 px caption width keeps the first icon of each row lined up.
    name.style().size.width = px(40);
    f.child(std::move(name));
    for (Icon i : sample) {
      // Each icon sits in its own relative side × side box, as in the skeleton.
      View<Msg> c = box(side, side);
      c.style().position = glimra_layout::Position::Relative;
      c.child(glimra_icons::icon_view<Msg>(i, texto(), side < 20 ? 1.6f : 1.8f));
      f.child(std::move(c));
    }
    col.child(std::move(f));
  }
  return col;
}

View<Msg> gallery() {
  // Three fixed-width columns: scroll and tree; six small controls; calendar with date and time.
  View<Msg> a = column(280, 18), b = column(300, 18), c = column(260, 18);
  a.child(section("DESPLAZAMIENTO", scrollable())).child(section("ÁRBOL", tree()));
  b.child(section("DESLIZADORES", sliders()))
      .child(section("INTERRUPTORES", switches()))
      .child(section("CONTROL SEGMENTADO", segments()))
      .child(section("INSIGNIAS", badges()))
      .child(section("ESQUELETO", skeleton()))
      .child(section("PANEL", panel()));
  c.child(section("CALENDARIO", calendar())).child(section("FECHA Y HORA", date_time()));
  View<Msg> columns = row(32);
  // Overrides row's centring so the three columns of different heights line up at the top.
  columns.style().align_items = glimra_layout::AlignItems::FlexStart;
  columns.child(std::move(a)).child(std::move(b)).child(std::move(c));

  View<Msg> root;
  root.style().flex_direction = glimra_layout::FlexDirection::Column;
  root.style().padding = {px(28), px(28), px(24), px(24)};
  root.style().gap.height = px(20);
  root.style().size = {Dimension::percent(100), Dimension::percent(100)};
  root.background(background());
  // The heading ends with the theme's name, so the dark and light captures can be told apart.
  root.child(label_text(std::string("Galería de controles · ") + std::string(g_theme.name), 20, texto()));
  root.child(std::move(columns)).child(section("ICONOS", icons()));
  return root;
}

// The context menu, open over the right of the screen with a title, a checked item, a shortcut,
// a disabled item, a separator, a submenu and a dangerous item.
View<Msg> menu() {
  using glimra_widget_context_menu::ContextMenuItem;
  glimra_widget_context_menu::ContextMenuSpec<Msg> spec;
  spec.on_dismiss = Msg::Nothing;
  spec.on_pick = std::make_shared<const std::function<Msg(std::size_t)>>([](std::size_t) { return Msg::Nothing; });
  // Placed at 920, 70 inside a 1200 × 860 viewport, the window size the window tests expect, so
  // the menu sits over the right side.
  spec.x = 920;
  spec.y = 70;
  spec.viewport_w = 1200;
  spec.viewport_h = 860;
  spec.active = 1;
  // Fifteen entries; the transparent colour and the panel style, which matches panel() above,
  // follow twelve theme colours.
  spec.palette = {hover(),
                  selection(),
                  texto(),
                  texto(),
                  secondary(),
                  muted(),
                  danger(),
                  secondary(),
                  secondary(),
                  accent(),
                  surface(),
                  line(),
                  Color{0, 0, 0, 0},
                  {surface(), accent(), 8, 0.9f, 0.04f},
                  8};
  spec.title = "Carta natal";
  const auto item = [](std::string label) {
    ContextMenuItem i;
    i.label = std::move(label);
    return i;
  };
  ContextMenuItem open_item = item("Abrir"), aspects = item("Mostrar aspectos"), export_item = item("Exportar"),
                  print_item = item("Imprimir"), separador, delete_item = item("Borrar");
  open_item.shortcut = "Ctrl+O";
  open_item.glyph = "\u2605";
  aspects.checked = true;
  export_item.submenu = {item("PNG"), item("PDF")};
  print_item.enabled = false;
  separador.separator = true;
  delete_item.danger = true;
  spec.items = {open_item, aspects, export_item, print_item, separador, delete_item};
  return glimra_widget_context_menu::context_menu_view_ex<Msg>(std::move(spec), {});
}

// The model is empty and update returns it unchanged, so view and view_overlay build the same
// screen every time.
struct Gallery {
  struct Model {};
  using Msg = ::Msg;
  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) { return gallery(); }
  // The menu is always returned, so it stays open over the gallery.
  static std::optional<View<Msg>> view_overlay(const Model&) { return menu(); }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

// The two variants differ only in title; everything else is inherited from Gallery.
struct GalleryDark : Gallery {
  static constexpr std::string_view title = "glimra · galería oscura";
};
struct GalleryLight : Gallery {
  static constexpr std::string_view title = "glimra · galería clara";
};

}  // namespace

// g_theme must be set before run, because every colour helper reads it while the views are built.
int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "claro") == 0) {
    g_theme = *glimra_theme::Theme::by_name("Light");
    glimra_ui::run<GalleryLight>();
  }
  g_theme = *glimra_theme::Theme::by_name("Dark");
  glimra_ui::run<GalleryDark>();
}
