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

// A static screen: the message type is only the value given to on_click on the disabled button,
// and update ignores it.
struct Roles {
  static constexpr std::string_view title = "glimra · roles";
  struct Model {};
  using Msg = int;

  // A 110 × 36 box with its label centred; the same name is the accessible label and the visible
  // text.
  static View<Msg> box(std::string name, Role role) {
    View<Msg> v;
    v.style().size = {Dimension::length(110), Dimension::length(36)};
    v.style().align_items = glimra_layout::AlignItems::Center;
    v.style().justify_content = glimra_layout::AlignContent::Center;
    // aria_label must take name here, before the next line moves it into the text.
    v.background(Color::rgba8(0x2a, 0x34, 0x4a)).radius(6).role(role).aria_label(name);
    v.child(View<Msg>{}.text(std::move(name), 13, Color::rgba8(0xe8, 0xec, 0xf4)));
    return v;
  }

  static Model init(glimra_ui::Handle<Msg>&) { return {}; }
  static View<Msg> view(const Model&) {
    View<Msg> root;
    root.style().size = {Dimension::percent(100.0f), Dimension::percent(100.0f)};
    // Boxes wrap onto new rows packed to the top, 8 apart and 8 from the edges.
    root.style().flex_wrap = glimra_layout::FlexWrap::Wrap;
    root.style().align_content = glimra_layout::AlignContent::FlexStart;
    const auto gap = Dimension::length(8);
    root.style().gap = {gap, gap};
    root.style().padding = {gap, gap, gap, gap};
    root.background(Color::rgba8(0x12, 0x16, 0x22));
    // Casts each integer from 0 through GenericContainer's value to a Role, so roles in that range
    // are taken as consecutive.
    for (int r = 0; r <= static_cast<int>(Role::GenericContainer); ++r)
      root.child(box("rol " + std::to_string(r), static_cast<Role>(r)));
    // From here one box per state, each on a role where that state applies.
    root.child(box("marcado", Role::CheckBox).aria_checked(true));
    root.child(box("pulsado", Role::Switch).aria_pressed(true));
    root.child(box("plegado", Role::TreeItem).aria_expanded(false));
    root.child(box("desplegado", Role::TreeItem).aria_expanded(true));
    // The disabled button still has a click handler, so the state is shown on an actionable
    // control.
    root.child(box("apagado", Role::Button).aria_disabled(true).on_click(1));
    View<Msg> read_only = box("solo lectura", Role::TextInput);
    read_only.semantics().read_only = true;
    root.child(std::move(read_only));
    View<Msg> required = box("obligatorio", Role::TextInput);
    required.semantics().required = true;
    root.child(std::move(required));
    root.child(box("deslizador", Role::Slider).aria_value("42"));
    View<Msg> described = box("descrito", Role::Image);
    // The description is separate from the label, which stays "descrito".
    described.semantics().description = glimra_compositor::shared_str("un círculo azul");
    root.child(std::move(described));
    return root;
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
