/*
 * Reads and writes a chart as a JSON file with a label, birth data and config, and group trees of
 * contacts and charts. Each reader pairs a field-spec table with a callback whose index is the
 * spec's position, and finish turns the reader's status into the record or the error. The single
 * chart file sits in the config folder. It is loaded into a new Chart or merged into the one
 * shown, and a damaged file can be moved aside. Named cards are separate files in a cards folder.
 */
#include "quorin_app_glimra/persist/chart_file.hpp"

#include <algorithm>
#include <array>
#include <system_error>

#include "base/json_record.hpp"
#include "base/text.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "quorin_model/json.hpp"
#include "vuxo_config/layers.hpp"

namespace quorin_app_glimra::persist {

namespace fs = std::filesystem;
namespace json = base::json;
using base::json::put;
using quorin_model::Chart;
using quorin_model::from_json_value;

namespace {

// A spec's position is the index i that the callbacks switch on, so reordering specs changes which
// member each key fills.
constexpr std::array<json::FieldSpec, 3> kChartFileFields{{{"label", true}, {"birth_data", true}, {"config", false}}};
constexpr std::array<json::FieldSpec, 4> kGroupChartFields{
    {{"label", true}, {"kind", false}, {"birth_data", true}, {"config", false}}};
constexpr std::array<json::FieldSpec, 2> kContactFields{{{"name", true}, {"charts", false}}};
constexpr std::array<json::FieldSpec, 3> kGroupFields{{{"name", true}, {"contacts", false}, {"subgroups", false}}};

// Text the watcher writes into a missing chart file. A file holding exactly this text is never
// moved aside when it fails to parse.
constexpr std::string_view kWatcherSeed = "{}";

// The record is returned only if the reader succeeded; otherwise it is discarded and the reader's
// error is passed on.
template <class T>
std::expected<T, json::Error> finish(T&& record, std::expected<void, json::Error>&& r) {
  if (!r) return std::unexpected(std::move(r).error());
  return std::forward<T>(record);
}

}  // namespace

ChartFile ChartFile::from(const Chart& chart) { return ChartFile{chart.label, chart.birth_data, chart.config}; }

// Each call creates new chart and contact ids, so loading the same file twice gives two distinct
// charts. The kind is always Natal and the creation time is 0.
Chart ChartFile::to_chart() const {
  Chart c;
  c.id = quorin_model::ChartId::create();
  c.contact_id = quorin_model::ContactId::create();
  c.kind = quorin_model::ChartKind::Natal;
  c.label = label;
  c.birth_data = birth_data;
  c.config = config;
  c.related_chart_id = std::nullopt;
  c.created_at_ms = 0;
  return c;
}

std::expected<ChartFile, json::Error> read_chart_file(const json::Value& v) {
  ChartFile f;
  auto r = json::StructReader("ChartFile", kChartFileFields).read(v, [&](std::size_t i, const json::Value& x) {
    switch (i) {
      case 0: return put(f.label, json::read_string(x));
      case 1: return put(f.birth_data, from_json_value<quorin_model::StoredBirthData>(x));
      // Index 2, the config.
      default: return put(f.config, from_json_value<quorin_model::StoredChartConfig>(x));
    }
  });
  return finish(std::move(f), std::move(r));
}

std::expected<GroupChartFile, json::Error> read_group_chart_file(const json::Value& v) {
  GroupChartFile f;
  auto r = json::StructReader("GroupChartFile", kGroupChartFields).read(v, [&](std::size_t i, const json::Value& x) {
    switch (i) {
      case 0: return put(f.label, json::read_string(x));
      case 1: return put(f.kind, from_json_value<quorin_model::ChartKind>(x));
      case 2: return put(f.birth_data, from_json_value<quorin_model::StoredBirthData>(x));
      default: return put(f.config, from_json_value<quorin_model::StoredChartConfig>(x));
    }
  });
  return finish(std::move(f), std::move(r));
}

std::expected<ContactFile, json::Error> read_contact_file(const json::Value& v) {
  ContactFile f;
  auto r = json::StructReader("ContactFile", kContactFields).read(v, [&](std::size_t i, const json::Value& x) {
    if (i == 0) return put(f.name, json::read_string(x));
    // Any index other than 0 is 1, the charts list, where each element is read as a group chart.
    return put(f.charts, json::read_vec(x, read_group_chart_file));
  });
  return finish(std::move(f), std::move(r));
}

// Recursion is bounded by the parser's nesting limit: each level is an object and an array.
std::expected<GroupFile, json::Error> read_group_file(const json::Value& v) {
  GroupFile f;
  auto r = json::StructReader("GroupFile", kGroupFields).read(v, [&](std::size_t i, const json::Value& x) {
    switch (i) {
      case 0: return put(f.name, json::read_string(x));
      case 1: return put(f.contacts, json::read_vec(x, read_contact_file));
      default: return put(f.subgroups, json::read_vec(x, read_group_file));
    }
  });
  return finish(std::move(f), std::move(r));
}

std::expected<ChartFile, json::Error> ChartFile::deserialize(std::string_view text) {
  return json::read_text(text, read_chart_file);
}

std::expected<GroupFile, json::Error> GroupFile::deserialize(std::string_view text) {
  return json::read_text(text, read_group_file);
}

// All three keys are always written, indented by 2, in the form read_chart_file accepts.
std::string chart_file_json(const ChartFile& f) {
  json::Writer w(2);
  w.begin_object();
  w.key("label");
  w.string(f.label);
  w.key("birth_data");
  quorin_model::write_json(w, f.birth_data);
  w.key("config");
  quorin_model::write_json(w, f.config);
  w.end_object();
  return w.take();
}

// Walks the store recursively. A failed listing of contacts, charts or subgroups leaves that list
// empty instead of stopping the export. Ids and creation times are not carried into the file.
GroupFile build_group_export(const quorin_store::Store& store, const quorin_model::GroupId& group, std::string name) {
  GroupFile out;
  out.name = std::move(name);
  if (auto contacts = store.list_contacts(group)) {
    for (const quorin_model::Contact& c : *contacts) {
      ContactFile cf{c.name, {}};
      if (auto charts = store.list_charts(c.id))
        for (const Chart& ch : *charts) cf.charts.push_back({ch.label, ch.kind, ch.birth_data, ch.config});
      out.contacts.push_back(std::move(cf));
    }
  }
  if (auto subgroups = store.list_groups(group))
    for (const quorin_model::Group& g : *subgroups) out.subgroups.push_back(build_group_export(store, g.id, g.name));
  return out;
}

std::optional<fs::path> chart_file_path() {
  auto dir = vuxo_config::config_dir();
  if (!dir) return std::nullopt;
  return *dir / kChartFile;
}

// Returns nullopt when there is no config folder, the file can't be read, or the text doesn't
// parse. On a parse error it logs, and with KeepAside it renames the file with a .bad- suffix
// unless the text is the watcher seed.
std::optional<ChartFile> load_chart_file(OnRejected on_rejected) {
  auto path = chart_file_path();
  if (!path) return std::nullopt;
  auto text = read_file(*path);
  if (!text) return std::nullopt;
  auto file = ChartFile::deserialize(*text);
  if (file) return std::move(*file);
  log_line("chart-file", "no se pudo parsear " + quoted(*path) + ": " + file.error().display());
  if (on_rejected == OnRejected::KeepAside && *text != kWatcherSeed) {
    if (auto kept = keep_aside(*path))
      log_line("chart-file", "copia guardada en " + kept->string());
    else
      log_line("chart-file", "no se pudo apartar " + quoted(*path) + ": " + kept.error());
  }
  return std::nullopt;
}

std::optional<Chart> load_chart_from_disk(OnRejected on_rejected) {
  auto file = load_chart_file(on_rejected);
  if (!file) return std::nullopt;
  return file->to_chart();
}

// Silent when there is no config folder. Write errors are logged, not returned.
void save_chart_to_disk(const Chart& chart) {
  auto path = chart_file_path();
  if (!path) return;
  if (auto r = write_file_atomically(*path, chart_file_json(ChartFile::from(chart))); !r)
    log_line("chart-file", "write fallido " + quoted(*path) + ": " + r.error());
}

// Unlike to_chart, this keeps the shown chart's ids, contact, kind and creation time, and takes
// only the label, birth data and config from the file.
Chart merge_reloaded(const Chart& shown, const ChartFile& file) {
  Chart c = shown;
  c.label = file.label;
  c.birth_data = file.birth_data;
  c.config = file.config;
  return c;
}

// Returns the sorted stems of the .json files in the cards folder: "luna.json" yields "luna" and
// "notes.txt" is skipped. Stems that are not valid UTF-8 are dropped. An iteration error partway
// through returns the names gathered so far.
std::vector<std::string> list_cards() {
  std::vector<std::string> names;
  auto dir = vuxo_config::config_dir();
  if (!dir) return names;
  std::error_code ec;
  fs::directory_iterator it(*dir / kCardsFolder, ec);
  if (ec) return names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path& p = it->path();
    if (p.extension() != ".json") continue;
    std::string stem = p.stem().string();
    if (!base::is_valid_utf8(stem)) continue;
    names.push_back(std::move(stem));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<Chart> load_card(std::string_view name) {
  auto dir = vuxo_config::config_dir();
  if (!dir) return std::nullopt;
  auto text = read_file(*dir / kCardsFolder / (std::string(name) + ".json"));
  if (!text) return std::nullopt;
  auto file = ChartFile::deserialize(*text);
  // The log line names the card, not its path.
  if (!file) {
    log_line("load_card(" + std::string(name) + ")", file.error().display());
    return std::nullopt;
  }
  return file->to_chart();
}

}  // namespace quorin_app_glimra::persist
