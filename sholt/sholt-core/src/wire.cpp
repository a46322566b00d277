/*
 * Converts the configuration model (Config, Surface, WidgetSpec, Prop and their parts) to and from
 * its wire form, in both directions. The helpers map_all and unmap_all apply the overloaded
 * to_wire and from_wire to each list element, so the element type picks the conversion. On the way
 * out, property kinds WireProp cannot hold are dropped. On the way back, each object starts from
 * its defaults, the carried lists are moved in and then the shared SurfaceShape fields are
 * assigned. Fields the wire does not carry keep their defaults, and three dock fields are set
 * explicitly.
 */
#include "sholt_core/wire.hpp"

#include <type_traits>

namespace sholt_core {

namespace {
// Out is named by the caller and In is deduced. The to_wire overload is chosen by In, and its
// result must convert to Out, which for Prop's optional result would not compile.
template <class Out, class In>
std::vector<Out> map_all(const std::vector<In>& in) {
  std::vector<Out> out;
  out.reserve(in.size());
  for (const In& x : in) out.push_back(to_wire(x));
  return out;
}
// Takes the vector by rvalue and moves each element out, so the caller's elements are left
// moved-from; an empty input gives an empty output.
template <class Out, class In>
std::vector<Out> unmap_all(std::vector<In>&& in) {
  std::vector<Out> out;
  out.reserve(in.size());
  for (In& x : in) out.push_back(from_wire(std::move(x)));
  return out;
}
}  // namespace

// Returns nullopt for any Prop alternative that WireProp::Data cannot be built from, and the
// widget conversion then skips that property. The test PropertiesOfOtherKindsAreLeftOut shows
// form-only kinds such as a list or a choice vanishing this way.
std::optional<WireProp> to_wire(const Prop& p) {
  return std::visit(
      [](const auto& v) -> std::optional<WireProp> {
        // decltype(v) is a const reference to the current alternative; the check runs at compile
        // time, once for each alternative.
        if constexpr (std::is_constructible_v<WireProp::Data, decltype(v)>)
          return WireProp(v);
        else
          return std::nullopt;
      },
      p.data);
}

WireWidget to_wire(const WidgetSpec& w) {
  // Properties are appended in the order w.props iterates, which the round-trip test shows is name
  // order ("a" before "b").
  WireWidget out{w.kind, {}};
  for (const auto& [name, value] : w.props)
    if (auto p = to_wire(value)) out.props.emplace_back(name, std::move(*p));
  return out;
}

WireTab to_wire(const SidebarTab& t) { return WireTab{t.icon, t.label, to_wire(t.widget)}; }

WireCard to_wire(const FloatingCard& c) { return WireCard{map_all<WireWidget>(c.widgets), c.title, c.placement}; }

WireSurface to_wire(const Surface& s) {
  WireSurface out;
  out.left = map_all<WireWidget>(s.left);
  out.center = map_all<WireWidget>(s.center);
  out.right = map_all<WireWidget>(s.right);
  out.cards = map_all<WireCard>(s.cards);
  out.output = s.output;
  out.tabs = map_all<WireTab>(s.tabs);
  // Copies the fields both types share through SurfaceShape, leaving the lists set above
  // untouched.
  static_cast<SurfaceShape&>(out) = s;  // NOLINT(cppcoreguidelines-slicing): the shared fields, on purpose
  return out;
}

WireConfig to_wire(const Config& c) { return WireConfig{c.general, map_all<WireSurface>(c.surfaces)}; }

// Each wire alternative becomes the Prop alternative of the same type, moved rather than copied.
Prop from_wire(WireProp p) {
  return std::visit([](auto&& v) { return Prop(std::forward<decltype(v)>(v)); }, std::move(p.data));
}

WidgetSpec from_wire(WireWidget w) {
  WidgetSpec out{std::move(w.kind), {}};
  // In list order: a name given twice keeps its last value.
  for (auto& [name, value] : w.props) out.props.insert_or_assign(std::move(name), from_wire(std::move(value)));
  return out;
}

SidebarTab from_wire(WireTab t) {
  return SidebarTab(std::move(t.icon), std::move(t.label), from_wire(std::move(t.widget)));
}

FloatingCard from_wire(WireCard c) {
  return FloatingCard{unmap_all<WidgetSpec>(std::move(c.widgets)), std::move(c.title), c.placement};
}

Surface from_wire(WireSurface s) {
  Surface out;  // the defaults, then what the wire does not carry comes back as below
  out.left = unmap_all<WidgetSpec>(std::move(s.left));
  out.center = unmap_all<WidgetSpec>(std::move(s.center));
  out.right = unmap_all<WidgetSpec>(std::move(s.right));
  out.cards = unmap_all<FloatingCard>(std::move(s.cards));
  out.output = std::move(s.output);
  out.tabs = unmap_all<SidebarTab>(std::move(s.tabs));
  static_cast<SurfaceShape&>(out) = s;  // NOLINT(cppcoreguidelines-slicing): the shared fields, on purpose
  // These three dock fields are forced back to false, Encima and false after the base copy; the
  // round-trip test expects exactly these values whatever the original held.
  out.dock_labels = false;
  out.dock_encaje = DockEncaje::Encima;
  out.dock_bandeja = false;
  return out;
}

Config from_wire(WireConfig c) {
  // avisos and vigilancia are not on the wire, so they come back as their defaults.
  Config out;
  out.general = std::move(c.general);
  out.surfaces = unmap_all<Surface>(std::move(c.surfaces));
  return out;
}

// Converts a bare widget list; an empty list gives an empty result.
std::vector<WidgetSpec> de_wire(std::vector<WireWidget> widgets) { return unmap_all<WidgetSpec>(std::move(widgets)); }

}  // namespace sholt_core
