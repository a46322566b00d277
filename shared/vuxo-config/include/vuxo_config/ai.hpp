#pragma once
// The AI sub-records of the suite configuration (root key "ai") and the agent's grant record
// (root key "agente"), with the editing operations that keep the named models consistent.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vuxo_config {

// One language model.
struct LlmSettings {
  std::string backend;
  std::string model;
  std::string api_key;
  std::string endpoint;
  std::string alcance;

  // Configured: the trimmed backend is not empty.
  bool is_set() const;
  friend bool operator==(const LlmSettings&, const LlmSettings&) = default;
};

// A further model: its name and its settings, written side by side in one JSON object.
struct NamedLlm {
  std::string nombre;
  LlmSettings settings;
  friend bool operator==(const NamedLlm&, const NamedLlm&) = default;
};

struct SemanticSettings {
  bool enabled = false;
  std::string socket;
  std::uint64_t dim = 0;
  friend bool operator==(const SemanticSettings&, const SemanticSettings&) = default;
};

struct VozSettings {
  std::string stt;
  std::string tts;
  std::string llamado;
  bool wake = false;
  bool manos_libres = false;

  // The trimmed call word, or "dravo" when it is blank.
  std::string effective_llamado() const;
  friend bool operator==(const VozSettings&, const VozSettings&) = default;
};

struct AiConfig {
  LlmSettings llm;
  std::string principal_nombre;
  std::vector<NamedLlm> ias;
  std::map<std::string, std::string> por_rol;
  std::map<std::string, std::string> por_app;
  SemanticSettings semantic;
  VozSettings voz;

  // The trimmed principal_nombre, or "principal" when it is blank.
  std::string principal_label() const;
  // The principal label, then every entry's name in order.
  std::vector<std::string> nombres() const;
  // A name that neither the principal model nor any entry has: the trimmed base ("IA" when
  // blank), else base + " 2", " 3", …
  std::string nombre_ia_unico(std::string_view base) const;
  // The settings of that name (not trimmed), or null.
  const LlmSettings* por_nombre(std::string_view name) const;
  // The settings for an application and role; the application's mapping wins, and a mapping
  // that names no model gives the principal model.
  const LlmSettings& resolve(std::optional<std::string_view> role, std::optional<std::string_view> app) const;

  std::string agregar_ia();
  std::optional<std::string> duplicar_ia(std::string_view name);
  bool eliminar_ia(std::string_view name);
  bool renombrar_ia(std::string_view old_name, std::string_view new_name);
  // Only "backend", "model", "api_key" and "endpoint" can be set; the value is kept as given.
  bool set_ia_campo(std::string_view name, std::string_view field, std::string_view value);
  bool hacer_principal(std::string_view name);

  friend bool operator==(const AiConfig&, const AiConfig&) = default;

 private:
  NamedLlm* entry(std::string_view name);
  const NamedLlm* entry(std::string_view name) const;
  bool name_taken(std::string_view name) const;
};

struct AgenteSettings {
  std::string perfil;
  std::optional<bool> observe;
  std::optional<bool> compositor;
  std::optional<bool> control_plane;
  std::optional<bool> deploy;
  std::optional<bool> unit_restart;
  std::optional<bool> identity_bus;
  std::optional<bool> network;
  std::optional<bool> root;
  std::string vencimiento;
  std::string sesion;
  std::uint64_t concedido_en = 0;
  bool revocado = false;
  bool exigir_firma = false;
  std::vector<std::string> autoridades;
  std::string concesion_path;
  std::vector<std::uint64_t> escritorios;
  std::vector<std::string> unidades;
  std::vector<std::string> deploy_origenes;
  std::vector<std::string> deploy_destinos;
  std::vector<std::string> equipos;

  friend bool operator==(const AgenteSettings&, const AgenteSettings&) = default;
};

}  // namespace vuxo_config
