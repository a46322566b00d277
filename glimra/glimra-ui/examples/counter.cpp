// The first toolkit application: a counter whose colour changes when a worker started by `init`
// reports back; the worker reports once a line arrives on standard input (Enter, when run by
// hand). Its count is shown at the top of the box, and the "Sumar" button below adds one, as
// does the worker; beside the button, a field takes the keyboard focus (for a screen reader).
// With "--secundaria" it also opens a second, empty window. Not part of the program; the window
// tests run it under their own X server.
#include <iostream>
#include <string>
#include <string_view>

#include "glimra_ui/runtime.hpp"

namespace {

using glimra_compositor::Color;
using glimra_ui::View;

bool g_secondary = false;
constexpr std::uint64_t kFieldFocus = 1;

struct Counter {
  static constexpr std::string_view title = "glimra · contador";
  struct Model {
    int count = 0;
  };
  enum class Msg { Increment };

  static Model init(glimra_ui::Handle<Msg>& h) {
    h.spawn([] {
      std::string line;
      std::getline(std::cin, line);
      return Msg::Increment;
    });
    if (g_secondary) h.core().send(glimra_ui::user_event::OpenWindow{1, "glimra · secundaria", 320, 240});
    return {};
  }

  static View<Msg> view(const Model& m) {
    using glimra_compositor::semantics::Role;
    using glimra_layout::Dimension;
    const bool changed = m.count > 0;
    const Color white = Color::rgba8(0xff, 0xff, 0xff);
    View<Msg> count_label;
    count_label.text("Cuenta: " + std::to_string(m.count), 18, white).role(Role::Label);
    View<Msg> field;
    field.style().size = {Dimension::length(180), Dimension::length(32)};
    field.style().padding.left = Dimension::length(8);
    field.style().align_items = glimra_layout::AlignItems::Center;
    field.background(Color::rgba8(0xff, 0xff, 0xff, 0x30)).radius(6).role(Role::TextInput).aria_label("Nombre");
    field.rare().focus_id = kFieldFocus;
    field.child(View<Msg>{}.text("Nombre", 14, white));
    View<Msg> button;
    button.style().size = {Dimension::length(120), Dimension::length(32)};
    button.style().justify_content = glimra_layout::AlignContent::Center;
    button.style().align_items = glimra_layout::AlignItems::Center;
    button.background(Color::rgba8(0x12, 0x16, 0x22, 0x60)).radius(6).role(Role::Button).aria_label("Sumar");
    button.on_click(Msg::Increment).child(View<Msg>{}.text("Sumar", 16, white));
    View<Msg> row;
    row.style().size.width = Dimension::percent(100.0f);
    row.style().justify_content = glimra_layout::AlignContent::SpaceBetween;
    row.child(std::move(field)).child(std::move(button));

    View<Msg> box;
    box.style().size = {Dimension::length(400), Dimension::length(300)};
    box.style().flex_direction = glimra_layout::FlexDirection::Column;
    box.style().justify_content = glimra_layout::AlignContent::SpaceBetween;
    box.style().align_items = glimra_layout::AlignItems::Center;
    const auto border = Dimension::length(16);
    box.style().padding = {border, border, border, border};
    box.background(changed ? Color::rgba8(0x4c, 0xc0, 0x6a) : Color::rgba8(0x3c, 0x78, 0xdc)).radius(16);
    box.child(std::move(count_label)).child(std::move(row));
    View<Msg> root;
    root.style().size = {glimra_layout::Dimension::percent(100.0f), glimra_layout::Dimension::percent(100.0f)};
    root.style().justify_content = glimra_layout::AlignContent::Center;
    root.style().align_items = glimra_layout::AlignItems::Center;
    root.background(Color::rgba8(0x12, 0x16, 0x22)).child(std::move(box));
    return root;
  }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) {
    ++m.count;
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
  g_secondary = argc > 1 && std::string_view(argv[1]) == "--secundaria";
  glimra_ui::run<Counter>();
}
