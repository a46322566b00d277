#pragma once
// The configuration folder and its layer files, lowest first: the built-in defaults,
// "config.json", "credenciales.json", "context.json". A later source wins; objects merge key by
// key and every other value replaces.
#include <filesystem>
#include <optional>

#include "base/json.hpp"
#include "vuxo_config/config.hpp"

namespace vuxo_config {

// The user's configuration folder joined with "vuxo" and "config": $XDG_CONFIG_HOME (or
// $HOME/.config) when both it and the data folder ($XDG_DATA_HOME or $HOME/.local/share) can be
// named; otherwise none. Relative XDG values are ignored.
std::optional<std::filesystem::path> config_dir();
std::optional<std::filesystem::path> user_config_path();     // …/config.json
std::optional<std::filesystem::path> credentials_path();     // …/credenciales.json
std::optional<std::filesystem::path> context_config_path();  // …/context.json

// The merge of the sources below `hasta` (all of them when absent); the credentials file is
// never a stopping point.
base::json::Value efectiva_hasta(std::optional<Capa> hasta = std::nullopt);

// The JSON value of a layer's file, or none (no file for `Sistema`, no folder, file missing,
// unreadable or not JSON). Read and parse failures are reported as log events.
std::optional<base::json::Value> load_layer_value(Capa capa);
// The JSON value of any file, with the same reporting.
std::optional<base::json::Value> leer_json(const std::filesystem::path& path);

// Deep merge: objects key by key, anything else in `overlay` replaces `base`.
void merge_json(base::json::Value& base, base::json::Value overlay);
// The parts of `current` that differ from `base`; an empty object when they are equal. Numbers
// are equal only when written the same way (unsigned, negative integer or float) and equal.
base::json::Value diff_sparse(const base::json::Value& base, const base::json::Value& current);
// Moves every value under a secret key name ("api_key", "token", "password", "passphrase",
// "secret") out of nested objects, keeping its path; objects left empty disappear. Arrays are not
// searched.
base::json::Value extraer_secretos(base::json::Value& value);

// The document model keeps object keys unique and in ascending byte order: sorts every object
// of the value, keeping the last of duplicate keys.
void canonicalize(base::json::Value& value);

}  // namespace vuxo_config
