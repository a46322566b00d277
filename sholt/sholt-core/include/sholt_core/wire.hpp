#pragma once
// The wire form of a shell configuration: the global settings and, of each surface, its widgets,
// cards, tabs, output, sizes, edge and kind. Dock details, names, pinned applications, notice
// rules and watch switches stay behind and come back at fixed values.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "sholt_core/config.hpp"

namespace sholt_core {

struct WireProp {
  using Bool = Prop::Bool;
  using Int = Prop::Int;
  using Float = Prop::Float;
  using Text = Prop::Text;
  using Data = std::variant<Bool, Int, Float, Text>;
  Data data;

  WireProp() = default;
  template <class T>
    requires std::is_constructible_v<Data, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, WireProp>)
  WireProp(T&& v) : data(std::forward<T>(v)) {}
  friend bool operator==(const WireProp&, const WireProp&) = default;
};

struct WireWidget {
  std::string kind;
  std::vector<std::pair<std::string, WireProp>> props;
  friend bool operator==(const WireWidget&, const WireWidget&) = default;
};

struct WireTab {
  std::string icon;
  std::string label;
  WireWidget widget;
  friend bool operator==(const WireTab&, const WireTab&) = default;
};

struct WireCard {
  std::vector<WireWidget> widgets;
  std::optional<std::string> title;
  std::array<float, 4> placement{};
  friend bool operator==(const WireCard&, const WireCard&) = default;
};

struct WireSurface : SurfaceShape {
  std::vector<WireWidget> left;
  std::vector<WireWidget> center;
  std::vector<WireWidget> right;
  std::vector<WireCard> cards;
  std::string output = default_output();
  std::vector<WireTab> tabs;
  friend bool operator==(const WireSurface&, const WireSurface&) = default;
};

struct WireConfig {
  General general;
  std::vector<WireSurface> surfaces;
  friend bool operator==(const WireConfig&, const WireConfig&) = default;
};

// Configuration to wire (a property of a kind a widget never holds has no wire form).
std::optional<WireProp> to_wire(const Prop& p);
WireWidget to_wire(const WidgetSpec& w);
WireTab to_wire(const SidebarTab& t);
WireCard to_wire(const FloatingCard& c);
WireSurface to_wire(const Surface& s);
WireConfig to_wire(const Config& c);

// Wire to configuration.
Prop from_wire(WireProp p);
WidgetSpec from_wire(WireWidget w);
SidebarTab from_wire(WireTab t);
FloatingCard from_wire(WireCard c);
Surface from_wire(WireSurface s);
Config from_wire(WireConfig c);

std::vector<WidgetSpec> de_wire(std::vector<WireWidget> widgets);

}  // namespace sholt_core
