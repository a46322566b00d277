#pragma once
// The suite's shared configuration record, its built-in defaults and its JSON form.
//
// Reading is strict: integers only as plain JSON integers within range, no null (except the
// agent's optional flags), a key given twice in one object is an error; keys that name no field
// are skipped at every level; a record may also be given as an array of its fields in declared
// order. Writing gives an object with every key, in ascending byte order at every level.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "vuxo_config/ai.hpp"
#include "vuxo_config/error.hpp"

namespace vuxo_config {

std::string default_theme_variant();                 // "aurora"
std::string default_accent();                        // "corvane"
std::string default_lang();                          // "es-PE"
std::map<std::string, bool> default_modules();       // six modules of the suite, all enabled

// "Dark", "Brim", "Light", "Aurora" or "Sunset" for those names in any ASCII case; none for
// anything else, the empty text included.
std::optional<std::string_view> canonical_theme_name(std::string_view name);

struct EntradaConfig {
  std::string rueda_raton;
  std::string rueda_touchpad;

  // The trimmed setting equals "natural" exactly.
  bool raton_natural() const;
  bool touchpad_natural() const;
  friend bool operator==(const EntradaConfig&, const EntradaConfig&) = default;
};

struct CuotaSettings {
  std::string certificador_bin;
  std::uint64_t historias = 0;
  friend bool operator==(const CuotaSettings&, const CuotaSettings&) = default;
};

struct PirletSettings {
  bool reactiva = true;
  bool titila_idle = true;
  friend bool operator==(const PirletSettings&, const PirletSettings&) = default;
};

// The writable layers, lowest first. `Sistema` is the built-in defaults and has no file.
enum class Capa : std::uint8_t { Sistema, Usuario, Contexto };

struct VuxoConfig {
  std::string theme_variant = default_theme_variant();
  std::string accent = default_accent();
  std::string lang = default_lang();
  bool timefmt_24h = true;
  bool confirmar_destructivas = true;
  std::map<std::string, bool> modules = default_modules();
  bool dientes_outside = false;
  bool sidebar_docked = true;
  std::uint8_t dravo_opacidad = 92;
  std::string wallpaper_provider;
  std::uint32_t wallpaper_interval_hours = 6;
  std::string wallpaper_kind;
  std::string wallpaper_anim_path;
  std::string wallpaper_procedural;
  AiConfig ai;
  CuotaSettings cuota;
  EntradaConfig entrada;
  PirletSettings pirlet;
  AgenteSettings agente;

  // The record with every built-in default (the same as a value-initialised record).
  static VuxoConfig defaults() { return {}; }

  // ---- JSON form
  // The whole record as a JSON object (never fails).
  base::json::Value to_value() const;
  // From a document value; errors carry no position.
  static std::expected<VuxoConfig, base::json::Error> from_value(const base::json::Value& v);
  // From JSON text; errors carry their line and column.
  static std::expected<VuxoConfig, base::json::Error> from_text(std::string_view text);

  // ---- Layers (the configuration folder)
  // The effective record of every layer; the defaults when the merged document does not read.
  static VuxoConfig load();
  // The record read from that one layer's file alone; none for `Sistema`, without a folder, or
  // when the file is missing, unreadable or does not read as a record.
  static std::optional<VuxoConfig> load_layer(Capa capa);
  // "config.json" of the configuration folder.
  static std::optional<std::filesystem::path> path();
  static std::optional<std::filesystem::path> path_for(Capa capa);

  // Writes what differs from the layers below as the given layer; for `Usuario` the secret
  // values go to "credenciales.json". Refuses, touching no file, when the files it would replace
  // or the effective document of all layers cannot be read.
  std::expected<std::filesystem::path, ConfigError> save_to(Capa capa) const;
  std::expected<std::filesystem::path, ConfigError> save() const { return save_to(Capa::Usuario); }

  void toggle_module(std::string_view name);
  bool module_enabled(std::string_view name) const;

  friend bool operator==(const VuxoConfig&, const VuxoConfig&) = default;
};

}  // namespace vuxo_config
