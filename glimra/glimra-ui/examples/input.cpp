// A window that answers the pointer, the wheel and the keys: one line on standard output per
// message it applies, so a test driving it with synthetic input can follow. Not part of the
// program; its window test runs it under a private X server.
#include <cstdio>
#include <string>

#include "glimra_ui/runtime.hpp"

namespace {

using glimra_compositor::Color;
using glimra_ui::View;
using Msg = std::string;  // each message is the line the demo prints
using V = View<Msg>;

using glimra_layout::px;

V at(float x, float y, float w, float h) {
  V v;
  v.style().size = {px(w), px(h)};
  v.style().position = glimra_layout::Position::Absolute;
  v.style().inset.left = px(x);
  v.style().inset.top = px(y);
  return v;
}

std::string num(float v) { return std::to_string(static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f)); }

struct InputDemoApp {
  static constexpr std::string_view title = "glimra · entrada";
  struct Model {
    int clicks = 0;
  };
  using Msg = ::Msg;

  static Model init(glimra_ui::Handle<Msg>&) { return {}; }

  static V view(const Model& m) {
    V root;
    root.style().size = {glimra_layout::Dimension::percent(100), glimra_layout::Dimension::percent(100)};
    root.background(Color::rgba8(0x12, 0x16, 0x22));
    // A button with a hover fill.
    V button = at(100, 100, 200, 150).on_click("click").cursor(glimra_compositor::CursorShape::Pointer);
    button.background(m.clicks % 2 ? Color::rgba8(0x4c, 0xc0, 0x6a) : Color::rgba8(0x3c, 0x78, 0xdc)).radius(12);
    button.hover_fill() = Color::rgba8(0xe8, 0xc9, 0x7a);
    root.child(std::move(button));
    // A drag area.
    V drag = at(400, 100, 300, 200).draggable([](bool done, float dx, float dy) -> std::optional<Msg> {
      return done ? Msg("drag end") : "drag " + num(dx) + " " + num(dy);
    });
    drag.background(Color::rgba8(0x5a, 0x3c, 0x78));
    root.child(std::move(drag));
    // A scrolling area.
    V scroll = at(100, 400, 300, 200);
    scroll.background(Color::rgba8(0x28, 0x50, 0x50));
    scroll.rare().on_scroll = glimra_compositor::make_shared_fn<glimra_compositor::MsgBox(float, float)>(
        [](float dx, float dy) { return glimra_compositor::MsgBox::of<Msg>("scroll " + num(dx) + " " + num(dy)); });
    root.child(std::move(scroll));
    // Selectable text.
    V text = at(500, 450, 600, 60).text("texto para seleccionar", 32, Color{1, 1, 1, 1});
    text.rare().selectable_id = 1;
    root.child(std::move(text));
    return root;
  }
  static std::optional<V> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    if (msg == "click") ++m.clicks;
    std::printf("%s\n", msg.c_str());
    std::fflush(stdout);
    return m;
  }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent& k) {
    using glimra_entrada::SpecialKey;
    if (k.state != glimra_entrada::KeyState::Pressed) return std::nullopt;
    // Modifier keys alone say nothing (a message would drop the render cache that Ctrl+C reads).
    for (SpecialKey m : {SpecialKey::Shift, SpecialKey::Control, SpecialKey::Alt, SpecialKey::Meta})
      if (k.key == glimra_entrada::LogicalKey(m)) return std::nullopt;
    std::string name;
    if (const auto* s = std::get_if<std::string>(&k.key)) {
      name = *s;
    } else {
      name = "#" + std::to_string(static_cast<int>(std::get<glimra_entrada::SpecialKey>(k.key)));
    }
    return "key " + name + (k.modifiers.ctrl ? " ctrl" : "") + (k.repeat ? " repeat" : "");
  }
  static std::optional<Msg> on_wheel(const Model&, float dx, float dy, float, float, glimra_entrada::Modifiers) {
    return "wheel " + num(dx) + " " + num(dy);
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

}  // namespace

int main() { glimra_ui::run<InputDemoApp>(); }
