// A text field demo: one focused field that takes the keyboard and the system clipboard, and a
// masked field beside it. Not part of the program; the window test types into it under its own X
// server.
#include <memory>
#include <string>
#include <variant>

#include "glimra_clipboard/system_clipboard.hpp"
#include "glimra_ui/runtime.hpp"
#include "glimra_widget_text_input/view.hpp"

namespace {

using glimra_compositor::Color;
using glimra_layout::Dimension;
using glimra_ui::View;
using glimra_widget_text_input::TextInputEvent;
using glimra_widget_text_input::TextInputState;

// Holds two text field states and one clipboard; the first field receives every event, and the
// masked one is only drawn.
struct FieldDemoApp {
  static constexpr std::string_view title = "glimra · campo de texto";
  struct Model {
    TextInputState field;
    TextInputState password = TextInputState::masked_field();
    // Held by shared pointer, so the Model copies that update takes and returns by value all use
    // the one clipboard made in init; update dereferences it, so it must be set before the first
    // message arrives.
    std::shared_ptr<glimra_widget_text_editor_core::clipboard::Clipboard> system_clipboard;
  };
  // One wrapper for every event either field can produce; nothing in it records which field sent
  // it.
  struct Msg {
    TextInputEvent event;
  };

  static Model init(glimra_ui::Handle<Msg>&) {
    Model m;
    m.system_clipboard = std::make_shared<glimra_clipboard::SystemClipboard>();
    return m;
  }

  static View<Msg> view(const Model& m) {
    View<Msg> col;
    col.style().size = {Dimension::percent(100.0f), Dimension::percent(100.0f)};
    col.style().flex_direction = glimra_layout::FlexDirection::Column;
    const auto pad = Dimension::length(40);
    col.style().padding = {pad, pad, pad, pad};
    col.style().gap = {Dimension::length(16), Dimension::length(16)};
    col.background(Color::rgba8(0x0B, 0x0E, 0x14));
    View<Msg> a;
    a.style().size = {Dimension::length(420), Dimension::length(34)};
    // Each event from the first field is wrapped unchanged into a Msg.
    a.child(glimra_widget_text_input::text_input_view_full<Msg>(m.field, "Nombre de la carta", true, {},
                                                                [](TextInputEvent e) { return Msg{std::move(e)}; }));
    View<Msg> b;
    b.style().size = {Dimension::length(420), Dimension::length(34)};
    // The masked field gets a fixed message, a Release event, instead of a mapping, so whatever it
    // reports arrives as that same Msg.
    b.child(glimra_widget_text_input::build_input<Msg>(
        m.password, "Contraseña", false, {},
        glimra_widget_text_input::OnEvent<Msg>(Msg{TextInputEvent{TextInputEvent::Release{}}})));
    col.child(std::move(a)).child(std::move(b));
    return col;
  }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  // Every Msg is applied to m.field, with the system clipboard for copy and paste; the masked
  // field's state stays as init left it.
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>&) {
    m.field.handle(msg.event, *m.system_clipboard);
    return m;
  }
  // Every key event becomes a message, whichever field has focus, so keys always reach m.field
  // through update.
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent& k) {
    return Msg{TextInputEvent{TextInputEvent::Key{k}}};
  }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

}  // namespace

int main() { glimra_ui::run<FieldDemoApp>(); }
