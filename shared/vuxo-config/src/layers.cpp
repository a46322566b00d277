// The configuration folder, the merge of the layer files, loading and sparse saving.
#include "vuxo_config/layers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <system_error>

#include "base/result.hpp"
#include "base/text.hpp"
#include "secret_keys.hpp"
#include "vuxo_config/log.hpp"

namespace vuxo_config {

namespace fs = std::filesystem;
namespace json = base::json;
using json::Member;
using json::Object;
using json::Value;

// ---------------------------------------------------------------------------------------------
// Folder and paths

namespace {

// Unset, empty and relative values all count as unset, so the caller falls back to its HOME-based
// default.
std::optional<fs::path> absolute_env(const char* var) {
  const char* v = std::getenv(var);
  if (!v || !*v) return std::nullopt;
  fs::path p(v);
  if (!p.is_absolute()) return std::nullopt;  // relative XDG values are invalid and ignored
  return p;
}

std::optional<fs::path> home_dir() {
  const char* h = std::getenv("HOME");
  if (!h || !*h) return std::nullopt;
  return fs::path(h);
}

std::optional<fs::path> in_config_dir(const char* name) {
  auto dir = config_dir();
  if (!dir) return std::nullopt;
  return *dir / name;
}

}  // namespace

// Both the config and the data base folder must resolve, though only the config one forms the
// result: HOME=/home/a with no XDG variables gives /home/a/.config/vuxo/config.
std::optional<fs::path> config_dir() {
  auto home = home_dir();
  auto roaming = absolute_env("XDG_CONFIG_HOME");
  if (!roaming && home) roaming = *home / ".config";
  auto local = absolute_env("XDG_DATA_HOME");
  if (!local && home) local = *home / ".local" / "share";
  if (!roaming || !local) return std::nullopt;
  return *roaming / "vuxo" / "config";
}

std::optional<fs::path> user_config_path() { return in_config_dir("config.json"); }
std::optional<fs::path> credentials_path() { return in_config_dir("credenciales.json"); }
std::optional<fs::path> context_config_path() { return in_config_dir("context.json"); }

std::optional<fs::path> VuxoConfig::path() { return user_config_path(); }

// The system layer has no file, so load_layer and save_to get none for it; the return after the
// switch covers values outside the enumeration.
std::optional<fs::path> VuxoConfig::path_for(Capa capa) {
  switch (capa) {
    case Capa::Sistema: return std::nullopt;
    case Capa::Usuario: return user_config_path();
    case Capa::Contexto: return context_config_path();
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Reading files

namespace {

std::string io_text(std::error_code ec) { return fmt::format("{} (os error {})", ec.message(), ec.value()); }

std::error_code last_error() { return {errno, std::system_category()}; }

// The whole file; none when it does not exist.
std::expected<std::optional<std::string>, std::error_code> read_file(const fs::path& path) {
  // A missing file is a success holding no text, which keeps it apart from an empty file and from
  // real failures; every path after a successful open closes fd.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return std::unexpected(last_error());
  }
  std::string out;
  std::array<char, 16384> buf;
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      std::error_code ec = last_error();
      ::close(fd);
      return std::unexpected(ec);
    }
    if (n == 0) break;
    out.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(out));
}

void report(std::string_view event, const fs::path& path, std::string error) {
  log::emit(log::Level::Warn, event, {{"path", base::debug_str(path.string())}, {"error", std::move(error)}});
}

// The file's bytes, or none (missing silently; other failures reported).
std::optional<std::string> read_reporting(const fs::path& path) {
  // A missing file arrives as an empty optional inside a success, so it passes through here
  // without a log line.
  auto bytes = read_file(path);
  if (!bytes) {
    report("vuxo-config: read failed", path, io_text(bytes.error()));
    return std::nullopt;
  }
  return std::move(*bytes);
}

}  // namespace

// Missing, unreadable and malformed files all give none, the last two with a warning; a parsed
// document is canonicalized so the merge and diff helpers can take their sorted path.
std::optional<Value> leer_json(const fs::path& path) {
  auto bytes = read_reporting(path);
  if (!bytes) return std::nullopt;
  auto v = json::parse(*bytes);
  if (!v) {
    report("vuxo-config: parse failed", path, v.error().display());
    return std::nullopt;
  }
  canonicalize(*v);
  return std::move(*v);
}

std::optional<Value> load_layer_value(Capa capa) {
  auto path = VuxoConfig::path_for(capa);
  if (!path) return std::nullopt;
  return leer_json(*path);
}

// Reads one layer file on its own into a record through from_text, without the defaults or other
// layers merged in.
std::optional<VuxoConfig> VuxoConfig::load_layer(Capa capa) {
  auto path = path_for(capa);
  if (!path) return std::nullopt;
  auto bytes = read_reporting(*path);
  if (!bytes) return std::nullopt;
  auto record = from_text(*bytes);
  if (!record) {
    report("vuxo-config: parse failed", *path, record.error().display());
    return std::nullopt;
  }
  return std::move(*record);
}

// ---------------------------------------------------------------------------------------------
// Document operations

namespace {

bool key_less(const Member& a, const Member& b) { return a.key < b.key; }

// Sorts one object's members and keeps the last of equal keys.
void normalize_object(Object& o) {
  // stable_sort keeps equal keys in file order, so the last duplicate ends its run and is the one
  // kept: {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
  std::stable_sort(o.begin(), o.end(), key_less);
  Object out;
  out.reserve(o.size());
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (i + 1 < o.size() && o[i + 1].key == o[i].key) continue;
    out.push_back(std::move(o[i]));
  }
  o = std::move(out);
}

// Keys must be strictly increasing, so duplicates also fail; the check recurses into array
// elements and member values.
bool is_canonical(const Value& v) {
  if (v.is_array()) {
    for (const Value& e : v.as_array())
      if (!is_canonical(e)) return false;
    return true;
  }
  if (!v.is_object()) return true;
  const Object& o = v.as_object();
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (i > 0 && !(o[i - 1].key < o[i].key)) return false;
    if (!is_canonical(o[i].value)) return false;
  }
  return true;
}

const Member* find_member(const Object& o, std::string_view key) {
  auto it = std::lower_bound(o.begin(), o.end(), key, [](const Member& m, std::string_view k) { return m.key < k; });
  return it != o.end() && it->key == key ? &*it : nullptr;
}

// Both canonical. The two sorted member lists are merged in one pass: inserting each new key
// into the sorted vector would take quadratic time on layers with many interleaved keys.
void merge_canonical(Value& base, Value&& overlay) {
  // Example: base {a:1,b:{x:1}} and overlay {b:{y:2},c:3} give {a:1,b:{x:1,y:2},c:3}. Both lists
  // are sorted, so the output is too.
  if (base.is_object() && overlay.is_object()) {
    Object& b = base.as_object();
    Object& o = overlay.as_object();
    Object out;
    out.reserve(b.size() + o.size());
    auto bi = b.begin();
    auto oi = o.begin();
    while (bi != b.end() && oi != o.end()) {
      if (bi->key < oi->key) {
        out.push_back(std::move(*bi++));
      } else if (oi->key < bi->key) {
        out.push_back(std::move(*oi++));
      } else {
        // Equal keys merge recursively into the base member's value; the overlay member is then
        // skipped.
        merge_canonical(bi->value, std::move(oi->value));
        out.push_back(std::move(*bi++));
        ++oi;
      }
    }
    std::move(bi, b.end(), std::back_inserter(out));
    std::move(oi, o.end(), std::back_inserter(out));
    b = std::move(out);
    return;
  }
  // When either side is not an object the overlay replaces base whole: arrays are not merged
  // element by element, and a scalar can replace an object.
  base = std::move(overlay);
}

bool is_empty_object(const Value& v) { return v.is_object() && v.as_object().empty(); }

// Both canonical.
Value diff_canonical(const Value& base, const Value& current) {
  // Walks current's members in order, so the result stays sorted. Example: base {a:1,b:{x:1,y:2}}
  // and current {a:1,b:{x:1,y:3}} give {b:{y:3}}. Keys found only in base add nothing, and an
  // equal leaf yields {}, which the parent drops, so an unchanged document diffs to {}.
  if (base.is_object() && current.is_object()) {
    Object out;
    for (const Member& m : current.as_object()) {
      if (const Member* b = find_member(base.as_object(), m.key)) {
        Value d = diff_canonical(b->value, m.value);
        if (!is_empty_object(d)) out.push_back(Member{m.key, std::move(d), {}});
      } else {
        out.push_back(m);
      }
    }
    return Value(std::move(out));
  }
  // Number kinds take part in equality: 1 and 1.0 differ.
  if (base == current) return Value(Object{});
  return current;
}

// Canonical.
Value extract_canonical(Value& v) {
  // Moves each member whose key is_secret_key accepts into the result, at any depth of nested
  // objects but not inside arrays, keeping the parent keys. With S such a key, {p:{S:1,m:2}}
  // returns {p:{S:1}} and leaves v as {p:{m:2}}.
  Object result;
  if (!v.is_object()) return Value(std::move(result));
  Object& o = v.as_object();
  std::vector<bool> drop(o.size(), false);
  for (std::size_t i = 0; i < o.size(); ++i) {
    Member& m = o[i];
    if (detail::is_secret_key(m.key)) {
      result.push_back(Member{m.key, std::move(m.value), {}});
      drop[i] = true;
      continue;
    }
    Value inner = extract_canonical(m.value);
    if (!is_empty_object(inner)) result.push_back(Member{m.key, std::move(inner), {}});
    // A member is dropped when its value ends as an empty object, whether extraction emptied it or
    // it was empty already.
    if (is_empty_object(m.value)) drop[i] = true;
  }
  Object kept;
  for (std::size_t i = 0; i < o.size(); ++i)
    if (!drop[i]) kept.push_back(std::move(o[i]));
  o = std::move(kept);
  return Value(std::move(result));
}

}  // namespace

// Sorts every object at every depth and removes duplicate keys; array elements keep their order.
void canonicalize(Value& v) {
  if (v.is_array()) {
    for (Value& e : v.as_array()) canonicalize(e);
  } else if (v.is_object()) {
    normalize_object(v.as_object());
    for (Member& m : v.as_object()) canonicalize(m.value);
  }
}

void merge_json(Value& base, Value overlay) {
  if (!is_canonical(base)) canonicalize(base);
  if (!is_canonical(overlay)) canonicalize(overlay);
  merge_canonical(base, std::move(overlay));
}

Value diff_sparse(const Value& base, const Value& current) {
  // Canonical inputs are compared as they are; otherwise both are copied and canonicalized,
  // leaving the caller's values untouched.
  if (is_canonical(base) && is_canonical(current)) return diff_canonical(base, current);
  Value b = base, c = current;
  canonicalize(b);
  canonicalize(c);
  return diff_canonical(b, c);
}

Value extraer_secretos(Value& value) {
  if (!is_canonical(value)) canonicalize(value);
  return extract_canonical(value);
}

// ---------------------------------------------------------------------------------------------
// Effective document and loading

Value efectiva_hasta(std::optional<Capa> hasta) {
  // Builds the document in layer order: defaults from an empty record, the user file, the
  // credentials file, then the context file. hasta names the first layer left out: Sistema or
  // Usuario give the defaults alone, Contexto stops before the context file, none includes all.
  // Each piece is canonical, so merge_canonical is called directly.
  Value doc = VuxoConfig{}.to_value();
  if (hasta == Capa::Sistema || hasta == Capa::Usuario) return doc;
  if (auto v = load_layer_value(Capa::Usuario)) merge_canonical(doc, std::move(*v));
  if (auto path = credentials_path())
    if (auto v = leer_json(*path)) merge_canonical(doc, std::move(*v));
  if (hasta == Capa::Contexto) return doc;
  if (auto v = load_layer_value(Capa::Contexto)) merge_canonical(doc, std::move(*v));
  return doc;
}

VuxoConfig VuxoConfig::load() {
  // Any record error in the merged document gives the plain defaults, not a partial record.
  auto record = from_value(efectiva_hasta());
  if (!record) return VuxoConfig{};
  return std::move(*record);
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

fs::path temp_path_for(const fs::path& target) {
  fs::path tmp = target;
  tmp.replace_extension("json.tmp");
  return tmp;
}

// Loops over partial writes and syncs before returning, so the data is on disk before the rename
// publishes it.
std::expected<void, ConfigError> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(ConfigError::io(last_error()));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::fsync(fd) != 0) return std::unexpected(ConfigError::io(last_error()));
  return {};
}

// Writes the whole text to "<name>.json.tmp" beside the target and renames it over the target,
// so the target is always either the old or the new complete file. A secret file is created
// afresh, readable by its owner only.
std::expected<void, ConfigError> replace_file(const fs::path& target, std::string_view bytes, bool secret) {
  const fs::path tmp = temp_path_for(target);
  // O_NOFOLLOW makes the open fail when the temporary path is a symbolic link.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
  mode_t mode = 0666;
  if (secret) {
    // A temporary file left behind by an earlier failure may have wider permissions.
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) return std::unexpected(ConfigError::io(last_error()));
    // O_EXCL makes the open fail if another file appears at the path after the unlink; 0600 is
    // still narrowed by the umask.
    flags |= O_EXCL;
    mode = 0600;
  } else {
    flags |= O_TRUNC;
  }
  int fd = ::open(tmp.c_str(), flags, mode);
  if (fd < 0) return std::unexpected(ConfigError::io(last_error()));
  auto written = write_all(fd, bytes);
  // A close error only replaces a success, so the first error is the one returned.
  if (::close(fd) != 0 && written) written = std::unexpected(ConfigError::io(last_error()));
  if (!written) {
    ::unlink(tmp.c_str());
    return written;
  }
  // On a failed rename the complete temporary file stays; the target is untouched.
  if (::rename(tmp.c_str(), target.c_str()) != 0) return std::unexpected(ConfigError::io(last_error()));
  return {};
}

// A file that this save would replace must be readable JSON (or missing): overwriting a file
// that the loaded record could not see would lose what the user wrote into it.
std::expected<void, ConfigError> check_replaceable(const fs::path& path) {
  // Only the JSON syntax is checked here; whether the text reads as a record is tested later on
  // the merged document.
  auto bytes = read_file(path);
  if (!bytes) return std::unexpected(ConfigError::io(bytes.error()));
  if (!*bytes) return {};
  auto v = json::parse(**bytes);
  if (!v) return std::unexpected(ConfigError::json(v.error()));
  return {};
}

std::string pretty(const Value& v) { return json::to_string(v, 2); }

}  // namespace

std::expected<fs::path, ConfigError> VuxoConfig::save_to(Capa capa) const {
  // Order: check each file that will be replaced, check the merged document reads as a record,
  // create the folder, diff against the lower layers, write credentials, then the layer file. A
  // failure in the last write leaves new credentials beside the old layer file.
  if (capa == Capa::Sistema) return std::unexpected(ConfigError::no_config_folder());
  auto path = path_for(capa);
  if (!path) return std::unexpected(ConfigError::no_config_folder());
  const auto secrets_path = capa == Capa::Usuario ? credentials_path() : std::nullopt;

  // Refuse before touching anything when the files on disk did not all reach the record: a
  // record loaded from a document that does not read is the defaults, and writing it would
  // replace the user's files with nothing.
  BASE_TRY(check_replaceable(*path));
  if (secrets_path) BASE_TRY(check_replaceable(*secrets_path));
  if (auto effective = from_value(efectiva_hasta()); !effective)
    return std::unexpected(ConfigError::json(effective.error()));

  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  if (ec) return std::unexpected(ConfigError::io(ec));

  // Only values that differ from the layers below are written: a record equal to the defaults
  // saves an empty object for Usuario.
  Value doc = diff_sparse(efectiva_hasta(capa), to_value());

  if (capa == Capa::Usuario) {
    // Secrets leave doc here so they go only to the credentials file; a Contexto save keeps them
    // in its own file.
    Value secrets = extraer_secretos(doc);
    if (secrets_path) {
      if (is_empty_object(secrets)) {
        // No secret differs from the layers below, so the credentials file is removed; a missing
        // one is fine.
        if (::unlink(secrets_path->c_str()) != 0 && errno != ENOENT)
          return std::unexpected(ConfigError::io(last_error()));
      } else {
        fs::create_directories(secrets_path->parent_path(), ec);
        if (ec) return std::unexpected(ConfigError::io(ec));
        BASE_TRY(replace_file(*secrets_path, pretty(secrets), true));
      }
    }
  }

  BASE_TRY(replace_file(*path, pretty(doc), false));
  return *path;
}

}  // namespace vuxo_config
