#pragma once
// Charts kept outside the library: the current-chart file "quorin-chart.json", the older chart
// cards in "quorin-charts", and the group export tree. One record type and one reader per file.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "quorin_model/birth_data.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_model/ids.hpp"
#include "quorin_store/store.hpp"

namespace quorin_app_glimra::persist {

inline constexpr std::string_view kChartFile = "quorin-chart.json";
inline constexpr std::string_view kCardsFolder = "quorin-charts";

// The current chart and every card: no identifiers, kind, links or creation time.
struct ChartFile {
  std::string label;
  quorin_model::StoredBirthData birth_data;
  quorin_model::StoredChartConfig config;

  static ChartFile from(const quorin_model::Chart& chart);
  // A natal chart with fresh chart and contact ids, no related chart, creation time 0.
  quorin_model::Chart to_chart() const;
  // One JSON value (object or [label, birth_data, config]), only white space after it.
  static std::expected<ChartFile, base::json::Error> deserialize(std::string_view text);

  friend bool operator==(const ChartFile&, const ChartFile&) = default;
};

struct GroupChartFile {
  std::string label;
  quorin_model::ChartKind kind = quorin_model::ChartKind::Natal;
  quorin_model::StoredBirthData birth_data;
  quorin_model::StoredChartConfig config;
  friend bool operator==(const GroupChartFile&, const GroupChartFile&) = default;
};

struct ContactFile {
  std::string name;
  std::vector<GroupChartFile> charts;
  friend bool operator==(const ContactFile&, const ContactFile&) = default;
};

struct GroupFile {
  std::string name;
  std::vector<ContactFile> contacts;
  std::vector<GroupFile> subgroups;

  static std::expected<GroupFile, base::json::Error> deserialize(std::string_view text);

  friend bool operator==(const GroupFile&, const GroupFile&) = default;
};

std::expected<ChartFile, base::json::Error> read_chart_file(const base::json::Value& v);
std::expected<GroupChartFile, base::json::Error> read_group_chart_file(const base::json::Value& v);
std::expected<ContactFile, base::json::Error> read_contact_file(const base::json::Value& v);
std::expected<GroupFile, base::json::Error> read_group_file(const base::json::Value& v);

// Pretty-printed with a two-space indent: "label", "birth_data", "config".
std::string chart_file_json(const ChartFile& f);

// The group's contacts with their charts and its subgroups, recursively, in the store's orders; a
// listing that fails gives an empty list at that point.
GroupFile build_group_export(const quorin_store::Store& store, const quorin_model::GroupId& group, std::string name);

// The file's path, none without a configuration folder.
std::optional<std::filesystem::path> chart_file_path();

// What to do with a current-chart file the reader rejects, beyond logging it: start-up sets it
// aside so the sample chart written in its place destroys nothing; a reload after an outside
// change leaves it, since the writer may simply not have finished.
enum class OnRejected : std::uint8_t { Leave, KeepAside };

// Reads the current-chart file: none when there is no folder or no readable file (silently) or
// when the reader rejects it (one "quorin · chart-file: no se pudo parsear …" line). The watcher's
// own "{}" is never set aside.
std::optional<ChartFile> load_chart_file(OnRejected on_rejected = OnRejected::Leave);
// The same, made into a fresh natal chart (start-up and cards).
std::optional<quorin_model::Chart> load_chart_from_disk(OnRejected on_rejected = OnRejected::Leave);
// Replaces the file whole with the chart's label, birth data and settings; a failure is logged.
void save_chart_to_disk(const quorin_model::Chart& chart);

// The shown chart after its file changed on disk: its id, contact, kind, related chart and
// creation time stay; label, birth data and settings come from the file.
quorin_model::Chart merge_reloaded(const quorin_model::Chart& shown, const ChartFile& file);

// Names of the cards (file names without ".json", exactly that extension), ascending by bytes.
std::vector<std::string> list_cards();
// A card as a fresh natal chart; none when unreadable (silently) or rejected (one
// "quorin · load_card(name): …" line).
std::optional<quorin_model::Chart> load_card(std::string_view name);

}  // namespace quorin_app_glimra::persist
