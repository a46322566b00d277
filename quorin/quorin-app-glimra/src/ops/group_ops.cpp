/*
 * Exports the selected group to a JSON file and imports a group file into the library. Each side
 * takes two steps: request_* spawns a task that opens a file chooser and returns ExportChosen or
 * ImportChosen, then do_export_group_to or do_import_group_from acts on the chosen path. Each step
 * first checks that the library is open. An import goes under the selected group when there is
 * one, and afterwards every container in the rebuilt tree is expanded.
 */
#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "quorin_app_glimra/persist/group_file.hpp"
#include "quorin_app_glimra/services/filechooser.hpp"
#include "quorin_app_glimra/services/library.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::nav_ops {

namespace {

namespace fs = std::filesystem;
namespace msg = model::msg;
using model::Msg;

constexpr std::string_view kFilter = "JSON:json";

// The whole file, or the system's reason why not.
std::expected<std::string, std::string> read_whole(const fs::path& path) {
  // The unique_ptr closes the FILE on every return path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) return std::unexpected(std::string(std::strerror(errno)));
  std::string out;
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
    out.append(buf, n);
    // A short read means end of file or an error; ferror below tells which.
    if (n < sizeof buf) break;
  }
  // Falls back to EIO when errno is 0 after a failed read.
  if (std::ferror(f.get())) return std::unexpected(std::string(std::strerror(errno ? errno : EIO)));
  return out;
}

}  // namespace

std::string home_dir() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives the root directory.
  return home && *home ? std::string(home) : std::string("/");
}

std::string export_file_name(std::string_view group_name) {
  std::string name(group_name);
  // Path separators become underscores, so a group named "a/b" gives "a_b.json" and cannot name a
  // subfolder.
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  return name + ".json";
}

void request_export_group(Model& m, glimra_ui::Handle<Msg>& handle) {
  if (!library_open(m, "Exportar grupo")) return;
  auto group = selected_group(m);
  if (!group) {
    m.error = vocet_localize::t("quorin-pick-group-export");
    return;
  }
  // The folder and file name are worked out now and captured by value; the task only runs the
  // chooser and never touches the model.
  handle.spawn([folder = home_dir(), name = export_file_name(group->second)] {
    return Msg(msg::ExportChosen{filechooser::save_file(folder, "Exportar grupo", name, std::string(kFilter))});
  });
}

void request_import_group(Model& m, glimra_ui::Handle<Msg>& handle) {
  if (!library_open(m, "Importar grupo")) return;
  handle.spawn([folder = home_dir()] {
    return Msg(msg::ImportChosen{filechooser::open_file(folder, "Importar grupo", std::string(kFilter))});
  });
}

void do_export_group_to(Model& m, const fs::path& path) {
  if (!library_open(m, "Exportar grupo")) return;
  // The selection as it is now: the user may have picked another group while the chooser was open.
  auto group = selected_group(m);
  if (!group) {
    m.error = vocet_localize::t("quorin-pick-group-export");
    return;
  }
  // group->first is the group's id, and group->second is its name, which also gave the suggested
  // file name.
  const std::string text = persist::group_file_json(persist::build_group_export(*m.store, group->first, group->second));
  if (auto r = persist::write_file_atomically(path, text); !r) {
    m.error = fmt::format("exportar: {}: {}", persist::quoted(path), r.error());
    return;
  }
  m.status = fmt::format("Grupo exportado a {}", path.string());
}

void do_import_group_from(Model& m, const fs::path& path) {
  if (!library_open(m, "Importar grupo")) return;
  std::optional<quorin_model::GroupId> parent;
  // The import goes under the selected group, if there is one.
  if (auto group = selected_group(m)) parent = group->first;
  auto text = read_whole(path);
  if (!text) {
    m.error = fmt::format("importar: {}: {}", persist::quoted(path), text.error());
    return;
  }
  auto tree = persist::GroupFile::deserialize(*text);
  if (!tree) {
    m.error = fmt::format("importar: {}: {}", persist::quoted(path), tree.error().display());
    return;
  }
  if (auto r = persist::import_group_into(*m.store, parent, *tree); !r) {
    m.error = fmt::format("importar: {}", r.error());
    refresh_nav(m);  // what was created before the failure stays in the library: show it
    return;
  }
  refresh_nav(m);
  const auto keys = library::container_keys(m.nav_nodes);
  // Replaces the expansion set with every container key, so the imported tree shows fully open;
  // earlier expand and collapse choices are lost.
  m.nav_expanded = std::set<std::string>(keys.begin(), keys.end());
  m.status = fmt::format("Grupo «{}» importado", tree->name);
}

}  // namespace quorin_app_glimra::nav_ops
