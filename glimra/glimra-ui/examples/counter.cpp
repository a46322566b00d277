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

bool g_secundaria = false;
constexpr std::uint64_t kFocoCampo = 1;

struct Contador {
  static constexpr std::string_view titulo = "glimra · contador";
  struct Model {
    int count = 0;
  };
  enum class Msg { Incrementar };

  static Model init(glimra_ui::Handle<Msg>& h) {
    h.spawn([] {
      std::string line;
      std::getline(std::cin, line);
      return Msg::Incrementar;
    });
    if (g_secundaria) h.core().send(glimra_ui::user_event::OpenWindow{1, "glimra · secundaria", 320, 240});
    return {};
  }

  static View<Msg> view(const Model& m) {
    using glimra_compositor::semantics::Role;
    using glimra_layout::Dimension;
    const bool cambiado = m.count > 0;
    const Color blanco = Color::rgba8(0xff, 0xff, 0xff);
    View<Msg> cuenta;
    cuenta.text("Cuenta: " + std::to_string(m.count), 18, blanco).role(Role::Label);
    View<Msg> campo;
    campo.style().size = {Dimension::length(180), Dimension::length(32)};
    campo.style().padding.left = Dimension::length(8);
    campo.style().align_items = glimra_layout::AlignItems::Center;
    campo.background(Color::rgba8(0xff, 0xff, 0xff, 0x30)).radius(6).role(Role::TextInput).aria_label("Nombre");
    campo.rare().focus_id = kFocoCampo;
    campo.child(View<Msg>{}.text("Nombre", 14, blanco));
    View<Msg> boton;
    boton.style().size = {Dimension::length(120), Dimension::length(32)};
    boton.style().justify_content = glimra_layout::AlignContent::Center;
    boton.style().align_items = glimra_layout::AlignItems::Center;
    boton.background(Color::rgba8(0x12, 0x16, 0x22, 0x60)).radius(6).role(Role::Button).aria_label("Sumar");
    boton.on_click(Msg::Incrementar).child(View<Msg>{}.text("Sumar", 16, blanco));
    View<Msg> fila;
    fila.style().size.width = Dimension::percent(100.0f);
    fila.style().justify_content = glimra_layout::AlignContent::SpaceBetween;
    fila.child(std::move(campo)).child(std::move(boton));

    View<Msg> caja;
    caja.style().size = {Dimension::length(400), Dimension::length(300)};
    caja.style().flex_direction = glimra_layout::FlexDirection::Column;
    caja.style().justify_content = glimra_layout::AlignContent::SpaceBetween;
    caja.style().align_items = glimra_layout::AlignItems::Center;
    const auto borde = Dimension::length(16);
    caja.style().padding = {borde, borde, borde, borde};
    caja.background(cambiado ? Color::rgba8(0x4c, 0xc0, 0x6a) : Color::rgba8(0x3c, 0x78, 0xdc)).radius(16);
    caja.child(std::move(cuenta)).child(std::move(fila));
    View<Msg> raiz;
    raiz.style().size = {glimra_layout::Dimension::percent(100.0f), glimra_layout::Dimension::percent(100.0f)};
    raiz.style().justify_content = glimra_layout::AlignContent::Center;
    raiz.style().align_items = glimra_layout::AlignItems::Center;
    raiz.background(Color::rgba8(0x12, 0x16, 0x22)).child(std::move(caja));
    return raiz;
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
  g_secundaria = argc > 1 && std::string_view(argv[1]) == "--secundaria";
  glimra_ui::run<Contador>();
}
