#pragma once
// The records of the user's library: groups (nested folders), contacts, charts of fourteen kinds
// and per-chart module states, with the one validation a chart passes before it is stored or
// computed. Plain values: copying a record copies everything it holds.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/json.hpp"
#include "base/variant_error.hpp"
#include "quorin_model/birth_data.hpp"
#include "quorin_model/ids.hpp"

namespace quorin_model {

enum class ChartKind : std::uint8_t {
  Natal,
  Transit,
  SecondaryProgression,
  TertiaryProgression,
  MinorProgression,
  SolarArc,
  SolarReturn,
  LunarReturn,
  Synastry,
  Composite,
  Davison,
  Profection,
  PrimaryDirection,
  Mundane,
};

inline constexpr std::array<std::string_view, 14> kChartKindTexts{"natal",
                                                                  "transit",
                                                                  "secondary_progression",
                                                                  "tertiary_progression",
                                                                  "minor_progression",
                                                                  "solar_arc",
                                                                  "solar_return",
                                                                  "lunar_return",
                                                                  "synastry",
                                                                  "composite",
                                                                  "davison",
                                                                  "profection",
                                                                  "primary_direction",
                                                                  "mundane"};

// The JSON text ("solar_arc").
std::string_view text_form(ChartKind k);
// The variant name ("SolarArc"), as error texts show it.
std::string_view to_string(ChartKind k);
// Synastry, composite and Davison charts are made of two charts.
bool needs_related_chart(ChartKind k);

struct ModelErrorKinds {
  struct RelatedChartMissing {
    ChartKind kind;
    friend bool operator==(const RelatedChartMissing&, const RelatedChartMissing&) = default;
  };
  struct GroupOwnAncestor {
    GroupId group;
    friend bool operator==(const GroupOwnAncestor&, const GroupOwnAncestor&) = default;
  };
  struct InvalidField {
    std::string field;
    std::string reason;
    friend bool operator==(const InvalidField&, const InvalidField&) = default;
  };
  using Value = std::variant<RelatedChartMissing, GroupOwnAncestor, InvalidField>;
};

class ModelError : public base::VariantError<ModelErrorKinds> {
 public:
  static ModelError related_chart_missing(ChartKind k) { return ModelError(RelatedChartMissing{k}); }
  static ModelError group_own_ancestor(GroupId g) { return ModelError(GroupOwnAncestor{g}); }
  static ModelError invalid_field(std::string field, std::string reason) {
    return ModelError(InvalidField{std::move(field), std::move(reason)});
  }

  std::string display() const;

 private:
  using VariantError::VariantError;
};

// Latitude within [-90, 90] and longitude within [-180, 180], both inclusive; NaN fails.
std::expected<void, ModelError> validate_coordinates(const StoredBirthData& b);

struct Chart {
  ChartId id;
  ContactId contact_id;
  ChartKind kind = ChartKind::Natal;
  std::string label;
  StoredBirthData birth_data;
  StoredChartConfig config;
  std::optional<ChartId> related_chart_id;
  std::int64_t created_at_ms = 0;

  // The first broken rule: a two-chart kind without its related chart, then the coordinates.
  std::expected<void, ModelError> validate() const;

  friend bool operator==(const Chart&, const Chart&) = default;
};

// The built-in sample chart: Lima, 1990-06-21 12:00 local time (UTC−5), natal, default settings,
// creation time 0. Shown when no chart of the user's can be used; the engine tests and the
// benchmarks compute it too.
Chart sample_chart();

struct Group {
  GroupId id;
  std::optional<GroupId> parent_id;
  std::string name;
  std::optional<std::string> description;
  std::int64_t created_at_ms = 0;
  std::int32_t sort_order = 0;
  friend bool operator==(const Group&, const Group&) = default;
};

struct Contact {
  ContactId id;
  std::optional<GroupId> group_id;
  std::string name;
  std::optional<std::string> notes;
  std::int64_t created_at_ms = 0;
  friend bool operator==(const Contact&, const Contact&) = default;
};

struct ModuleState {
  ChartId chart_id;
  std::string module_id;
  bool enabled = false;
  base::json::Value config_json;
  friend bool operator==(const ModuleState&, const ModuleState&) = default;
};

// The selected node of the library tree.
struct TreeSelection {
  std::variant<GroupId, ContactId, ChartId> node;
  friend bool operator==(const TreeSelection&, const TreeSelection&) = default;
};

}  // namespace quorin_model
