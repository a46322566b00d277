// Every accessibility role of the toolkit, one labelled box each ("rol 0" to "rol 32", in the
// order of the semantics' roles), and boxes whose semantics carry each state a screen reader is
// told about. Not part of the program; the accessibility window test reads it from the bus.
#include <string>
#include <string_view>

#include "glimra_ui/runtime.hpp"

namespace {

using glimra_compositor::Color;
using glimra_compositor::semantics::Role;
using glimra_layout::Dimension;
using glimra_ui::View;

struct Roles {
  static constexpr std::string_view titulo = "glimra · roles";
  struct Model {};
  using Msg = int;

  static View<Msg> caja(std::string nombre, Role role) {
    View<Msg> v;
    v.style().size = {Dimension::length(110), Dimension::length(36)};
    v.style().align_items = glimra_layout::AlignItems::Center;
    v.style().justify_content = glimra_layout::AlignContent::Center;
    v.background(Color::rgba8(0x2a, 0x34, 0x4a)).radius(6).role(role).aria_label(nombre);
    v.child(View<Msg>{}.text(std::move(nombre), 13, Color::rgba8(0xe8, 0xec, 0xf4)));
    return v;
  }

  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) {
    View<Msg> raiz;
    raiz.style().size = {Dimension::percent(100.0f), Dimension::percent(100.0f)};
    raiz.style().flex_wrap = glimra_layout::FlexWrap::Wrap;
    raiz.style().align_content = glimra_layout::AlignContent::FlexStart;
    const auto hueco = Dimension::length(8);
    raiz.style().gap = {hueco, hueco};
    raiz.style().padding = {hueco, hueco, hueco, hueco};
    raiz.background(Color::rgba8(0x12, 0x16, 0x22));
    for (int r = 0; r <= static_cast<int>(Role::GenericContainer); ++r)
      raiz.child(caja("rol " + std::to_string(r), static_cast<Role>(r)));
    raiz.child(caja("marcado", Role::CheckBox).aria_checked(true));
    raiz.child(caja("pulsado", Role::Switch).aria_pressed(true));
    raiz.child(caja("plegado", Role::TreeItem).aria_expanded(false));
    raiz.child(caja("desplegado", Role::TreeItem).aria_expanded(true));
    raiz.child(caja("apagado", Role::Button).aria_disabled(true).on_click(1));
    View<Msg> lectura = caja("solo lectura", Role::TextInput);
    lectura.semantics().read_only = true;
    raiz.child(std::move(lectura));
    View<Msg> obligatorio = caja("obligatorio", Role::TextInput);
    obligatorio.semantics().required = true;
    raiz.child(std::move(obligatorio));
    raiz.child(caja("deslizador", Role::Slider).aria_value("42"));
    View<Msg> descrito = caja("descrito", Role::Image);
    descrito.semantics().description = glimra_compositor::shared_str("un círculo azul");
    raiz.child(std::move(descrito));
    return raiz;
  }
  static std::optional<View<Msg>> view_overlay(const Model&) { return std::nullopt; }
  static Model update(Model m, Msg, glimra_ui::Handle<Msg>&) { return m; }
  static std::optional<Msg> on_key(const Model&, const glimra_entrada::KeyEvent&) { return std::nullopt; }
  static std::optional<Msg> on_wheel(const Model&, float, float, float, float, glimra_entrada::Modifiers) {
    return std::nullopt;
  }
  static std::optional<Msg> on_resize(const Model&, float, float) { return std::nullopt; }
};

}  // namespace

int main() { glimra_ui::run<Roles>(); }
