// The first toolkit application: a counter whose colour changes when a worker started by `init`
// reports back; the worker reports once a line arrives on standard input (Enter, when run by
// hand). With "--secundaria" it also opens a second, empty window. Not part of the program; the
// window test runs it under its own X server.
#include <iostream>
#include <string>
#include <string_view>

#include "glimra_ui/runtime.hpp"

namespace {

using glimra_compositor::Color;
using glimra_ui::View;

bool g_secundaria = false;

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
    const bool cambiado = m.count > 0;
    View<Msg> caja;
    caja.style().size = {glimra_layout::Dimension::length(400), glimra_layout::Dimension::length(300)};
    caja.background(cambiado ? Color::rgba8(0x4c, 0xc0, 0x6a) : Color::rgba8(0x3c, 0x78, 0xdc)).radius(16);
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
