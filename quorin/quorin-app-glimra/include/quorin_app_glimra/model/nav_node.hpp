#pragma once
// One row of the library tree as the model lists it: in pre-order, each node followed by its
// subtree. Keys are "g:", "c:" or "h:" and an id, or a special key of the "today" nodes.
#include <cstdint>
#include <optional>
#include <string>

#include "quorin_model/chart.hpp"

namespace quorin_app_glimra::library {

enum class NavKind : std::uint8_t { Group = 0, Contact = 1, Chart = 2 };

struct NavNode {
  std::string key;
  std::string label;
  std::optional<std::string> parent;
  std::optional<std::string> chart_id;  // chart nodes
  std::uint32_t depth = 0;              // 0 at the root
  NavKind kind = NavKind::Group;
  std::optional<quorin_model::ChartKind> chart_kind;

  friend bool operator==(const NavNode&, const NavNode&) = default;
};

}  // namespace quorin_app_glimra::library
