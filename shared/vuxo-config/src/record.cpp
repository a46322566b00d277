// Defaults, strict reading and the JSON form of the configuration record.
#include <array>
#include <string>
#include <utility>

#include "base/json_record.hpp"
#include "base/result.hpp"
#include "base/text.hpp"
#include "secret_keys.hpp"
#include "vuxo_config/config.hpp"
#include "vuxo_config/layers.hpp"

namespace vuxo_config {

namespace json = base::json;
using json::Done;
using json::Error;
using json::FieldSpec;
using json::put;
using json::Read;
using json::read_bool;
using json::read_optional_bool;
using json::read_string;
using json::read_strings;
using json::StructReader;
using json::Value;

std::string default_theme_variant() { return "aurora"; }
std::string default_accent() { return "corvane"; }
std::string default_lang() { return "es-PE"; }
// Every listed module starts enabled.
std::map<std::string, bool> default_modules() {
  return {{"agente", true}, {"cuota", true}, {"dientes", true}, {"dravo", true}, {"pirlet", true}, {"voz", true}};
}

// Lowercases ASCII letters only and needs an exact table match: "DARK" gives "Dark", while " dark"
// and the empty name give none. The views returned point at static literals, so they outlive the
// call.
std::optional<std::string_view> canonical_theme_name(std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  static constexpr std::pair<std::string_view, std::string_view> table[] = {
      {"dark", "Dark"}, {"brim", "Brim"}, {"light", "Light"}, {"aurora", "Aurora"}, {"sunset", "Sunset"}};
  for (const auto& [key, result] : table)
    if (lower == key) return result;
  return std::nullopt;
}

// The trimmed text must equal "natural" exactly, so " natural " counts and "Natural" does not.
bool EntradaConfig::raton_natural() const { return base::trim(rueda_raton) == "natural"; }
bool EntradaConfig::touchpad_natural() const { return base::trim(rueda_touchpad) == "natural"; }

// An unknown name is inserted as true and then flipped, so its first toggle disables it, matching
// module_enabled's default.
void VuxoConfig::toggle_module(std::string_view name) {
  auto [it, inserted] = modules.try_emplace(std::string(name), true);
  it->second = !it->second;
}

bool VuxoConfig::module_enabled(std::string_view name) const {
  auto it = modules.find(std::string(name));
  // A name absent from the map reads as enabled: module_enabled("otro") is true until
  // toggle_module("otro") stores false.
  return it == modules.end() || it->second;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// What a type error says was found, without the value itself.
std::string_view kind_only(const Value& v) {
  switch (v.kind()) {
    case json::Kind::Null: return "null";
    case json::Kind::Bool: return "boolean";
    // Numbers are split by their stored type, not by their value.
    case json::Kind::Number: return v.as_number().type == json::Number::Type::Float ? "floating point" : "integer";
    case json::Kind::String: return "string";
    case json::Kind::Array: return "sequence";
    case json::Kind::Object: return "map";
  }
  return "value";
}

// The error about `v` with the value itself left out ("invalid type: integer, expected a
// string"), so that a credential never reaches a log or a dialog.
Error redact(const Error& e, const Value& v) {
  // Rebuilds the message from its head, the kind of the found value and everything from the last
  // ", expected " on: invalid type: string "x, expected y", expected a string becomes invalid
  // type: string, expected a string. Messages with neither head, or with no separator, come back
  // unchanged.
  const std::string& m = e.message();
  for (std::string_view head : {"invalid type: ", "invalid value: "}) {
    if (!m.starts_with(head)) continue;
    // The expected part is ours; the found part may hold anything, so take the last separator.
    auto at = m.rfind(", expected ");
    if (at == std::string::npos) break;
    return Error(std::string(head) + std::string(kind_only(v)) + m.substr(at), e.position());
  }
  return e;
}

// A credential.
Read<std::string> read_secret(const Value& v) {
  // Only the type is checked, so any string, empty included, is accepted; a failure names the
  // found kind but not the value.
  if (v.is_string()) return v.as_string();
  return std::unexpected(redact(json::invalid_type(v, "a string"), v));
}

Read<std::vector<std::uint64_t>> read_u64_list(const Value& v) {
  return json::read_vec(v, json::read_integer<std::uint64_t>);
}

// A map whose values under a credential's key are never quoted in an error.
template <class F>
auto read_map(const Value& v, F&& read_value) {
  // Only failures under a key that is_secret_key accepts are redacted; other entries keep the
  // found value in their message.
  return json::read_map(v, [&](const json::Member& m) {
    auto r = read_value(m.value);
    if (!r && detail::is_secret_key(m.key)) return decltype(r)(std::unexpected(redact(r.error(), m.value)));
    return r;
  });
}

Read<LlmSettings> read_llm(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"backend", false}, {"model", false}, {"api_key", false}, {"endpoint", false}, {"alcance", false}};
  LlmSettings out;
  // The case numbers are indexes into fields, so the two must keep the same order; the last field
  // takes the default branch.
  BASE_TRY(StructReader("LlmSettings", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.backend, read_string(f));
      case 1: return put(out.model, read_string(f));
      case 2: return put(out.api_key, read_secret(f));
      case 3: return put(out.endpoint, read_string(f));
      default: return put(out.alcance, read_string(f));
    }
  }));
  return out;
}

// The name and the five settings side by side in one object; never an array.
Read<NamedLlm> read_named_llm(const Value& v) {
  static constexpr FieldSpec fields[] = {{"nombre", false},  {"backend", false},  {"model", false},
                                         {"api_key", false}, {"endpoint", false}, {"alcance", false}};
  StructReader reader("NamedLlm", fields);
  // A non-object is refused before the reader runs, with the reader's own description of what it
  // expects.
  if (!v.is_object()) return std::unexpected(json::invalid_type(v, reader.expecting()));
  NamedLlm out;
  LlmSettings& s = out.settings;
  // Indexes 1 to 5 fill the nested settings in the same order as read_llm, with the credential
  // read through read_secret.
  BASE_TRY(reader.read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.nombre, read_string(f));
      case 1: return put(s.backend, read_string(f));
      case 2: return put(s.model, read_string(f));
      case 3: return put(s.api_key, read_secret(f));
      case 4: return put(s.endpoint, read_string(f));
      default: return put(s.alcance, read_string(f));
    }
  }));
  return out;
}

Read<SemanticSettings> read_semantic(const Value& v) {
  static constexpr FieldSpec fields[] = {{"enabled", false}, {"socket", false}, {"dim", false}};
  SemanticSettings out;
  // Same index rule as read_llm: enabled is 0, socket 1, and dim takes the default branch.
  BASE_TRY(StructReader("SemanticSettings", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.enabled, read_bool(f));
      case 1: return put(out.socket, read_string(f));
      default: return put(out.dim, json::read_integer<std::uint64_t>(f));
    }
  }));
  return out;
}

Read<VozSettings> read_voz(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"stt", false}, {"tts", false}, {"llamado", false}, {"wake", false}, {"manos_libres", false}};
  VozSettings out;
  // stt, tts and llamado (0 to 2) are strings, wake and manos_libres booleans; manos_libres takes
  // the default branch.
  BASE_TRY(StructReader("VozSettings", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.stt, read_string(f));
      case 1: return put(out.tts, read_string(f));
      case 2: return put(out.llamado, read_string(f));
      case 3: return put(out.wake, read_bool(f));
      default: return put(out.manos_libres, read_bool(f));
    }
  }));
  return out;
}

Read<AiConfig> read_ai(const Value& v) {
  static constexpr FieldSpec fields[] = {{"llm", false},     {"principal_nombre", false}, {"ias", false},
                                         {"por_rol", false}, {"por_app", false},          {"semantic", false},
                                         {"voz", false}};
  AiConfig out;
  // Each nested part goes through its own reader; ias reads each element with read_named_llm, and
  // both maps use read_map so a secret key's value is redacted.
  BASE_TRY(StructReader("AiConfig", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.llm, read_llm(f));
      case 1: return put(out.principal_nombre, read_string(f));
      case 2: return put(out.ias, json::read_vec(f, read_named_llm));
      case 3: return put(out.por_rol, read_map(f, read_string));
      case 4: return put(out.por_app, read_map(f, read_string));
      case 5: return put(out.semantic, read_semantic(f));
      default: return put(out.voz, read_voz(f));
    }
  }));
  return out;
}

Read<AgenteSettings> read_agente(const Value& v) {
  static constexpr FieldSpec fields[] = {
      {"perfil", false},      {"observe", false},      {"compositor", false},      {"control_plane", false},
      {"deploy", false},      {"unit_restart", false}, {"identity_bus", false},    {"network", false},
      {"root", false},        {"vencimiento", false},  {"sesion", false},          {"concedido_en", false},
      {"revocado", false},    {"exigir_firma", false}, {"autoridades", false},     {"concesion_path", false},
      {"escritorios", false}, {"unidades", false},     {"deploy_origenes", false}, {"deploy_destinos", false},
      {"equipos", false}};
  AgenteSettings out;
  // 21 fields: index 0 is perfil, 1 to 8 are the optional flags, and equipos (20) takes the
  // default branch, so a new field needs both a name in fields and its own case.
  BASE_TRY(StructReader("AgenteSettings", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.perfil, read_string(f));
      // read_optional_bool lets a flag stay unset, which agente_value keeps by leaving its key
      // out.
      case 1: return put(out.observe, read_optional_bool(f));
      case 2: return put(out.compositor, read_optional_bool(f));
      case 3: return put(out.control_plane, read_optional_bool(f));
      case 4: return put(out.deploy, read_optional_bool(f));
      case 5: return put(out.unit_restart, read_optional_bool(f));
      case 6: return put(out.identity_bus, read_optional_bool(f));
      case 7: return put(out.network, read_optional_bool(f));
      case 8: return put(out.root, read_optional_bool(f));
      case 9: return put(out.vencimiento, read_string(f));
      case 10: return put(out.sesion, read_string(f));
      case 11: return put(out.concedido_en, json::read_integer<std::uint64_t>(f));
      case 12: return put(out.revocado, read_bool(f));
      case 13: return put(out.exigir_firma, read_bool(f));
      case 14: return put(out.autoridades, read_strings(f));
      case 15: return put(out.concesion_path, read_string(f));
      case 16: return put(out.escritorios, read_u64_list(f));
      case 17: return put(out.unidades, read_strings(f));
      case 18: return put(out.deploy_origenes, read_strings(f));
      case 19: return put(out.deploy_destinos, read_strings(f));
      default: return put(out.equipos, read_strings(f));
    }
  }));
  return out;
}

Read<CuotaSettings> read_cuota(const Value& v) {
  static constexpr FieldSpec fields[] = {{"certificador_bin", false}, {"historias", false}};
  CuotaSettings out;
  BASE_TRY(StructReader("CuotaSettings", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    // Any index other than 0 lands on historias, so a third field needs an explicit case.
    if (i == 0) return put(out.certificador_bin, read_string(f));
    return put(out.historias, json::read_integer<std::uint64_t>(f));
  }));
  return out;
}

Read<EntradaConfig> read_entrada(const Value& v) {
  static constexpr FieldSpec fields[] = {{"rueda_raton", false}, {"rueda_touchpad", false}};
  EntradaConfig out;
  BASE_TRY(StructReader("EntradaConfig", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    // The text is stored as read; trimming and the "natural" test happen in raton_natural and
    // touchpad_natural.
    if (i == 0) return put(out.rueda_raton, read_string(f));
    return put(out.rueda_touchpad, read_string(f));
  }));
  return out;
}

Read<PirletSettings> read_pirlet(const Value& v) {
  static constexpr FieldSpec fields[] = {{"reactiva", false}, {"titila_idle", false}};
  PirletSettings out;
  BASE_TRY(StructReader("PirletSettings", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    if (i == 0) return put(out.reactiva, read_bool(f));
    return put(out.titila_idle, read_bool(f));
  }));
  return out;
}

Read<VuxoConfig> read_record(const Value& v) {
  static constexpr FieldSpec fields[] = {{"theme_variant", false},
                                         {"accent", false},
                                         {"lang", false},
                                         {"timefmt_24h", false},
                                         {"confirmar_destructivas", false},
                                         {"modules", false},
                                         {"dientes_outside", false},
                                         {"sidebar_docked", false},
                                         {"dravo_opacidad", false},
                                         {"wallpaper_provider", false},
                                         {"wallpaper_interval_hours", false},
                                         {"wallpaper_kind", false},
                                         {"wallpaper_anim_path", false},
                                         {"wallpaper_procedural", false},
                                         {"ai", false},
                                         {"cuota", false},
                                         {"entrada", false},
                                         {"pirlet", false},
                                         {"agente", false}};
  VuxoConfig out;
  // 19 fields, with agente (18) in the default branch; these names must match the keys to_value
  // writes so a saved file reads back.
  BASE_TRY(StructReader("VuxoConfig", fields).read(v, [&](std::size_t i, const Value& f) -> Done {
    switch (i) {
      case 0: return put(out.theme_variant, read_string(f));
      case 1: return put(out.accent, read_string(f));
      case 2: return put(out.lang, read_string(f));
      case 3: return put(out.timefmt_24h, read_bool(f));
      case 4: return put(out.confirmar_destructivas, read_bool(f));
      case 5: return put(out.modules, read_map(f, read_bool));
      case 6: return put(out.dientes_outside, read_bool(f));
      case 7: return put(out.sidebar_docked, read_bool(f));
      case 8: return put(out.dravo_opacidad, json::read_integer<std::uint8_t>(f));
      case 9: return put(out.wallpaper_provider, read_string(f));
      case 10: return put(out.wallpaper_interval_hours, json::read_integer<std::uint32_t>(f));
      case 11: return put(out.wallpaper_kind, read_string(f));
      case 12: return put(out.wallpaper_anim_path, read_string(f));
      case 13: return put(out.wallpaper_procedural, read_string(f));
      case 14: return put(out.ai, read_ai(f));
      case 15: return put(out.cuota, read_cuota(f));
      case 16: return put(out.entrada, read_entrada(f));
      case 17: return put(out.pirlet, read_pirlet(f));
      default: return put(out.agente, read_agente(f));
    }
  }));
  return out;
}

}  // namespace

std::expected<VuxoConfig, Error> VuxoConfig::from_value(const Value& v) {
  // Used on the merged document from efectiva_hasta, so the record reflects every layer at once.
  auto r = read_record(v);
  // Positions of a merged document point into whichever file a value came from; drop them.
  if (!r) return std::unexpected(Error(r.error().message()));
  return r;
}

std::expected<VuxoConfig, Error> VuxoConfig::from_text(std::string_view text) {
  // Unlike from_value, the error is returned as read_text gives it, without removing its position.
  return json::read_text(text, read_record);
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// Collects members in any order; done() canonicalizes, so the result is sorted as merge_canonical
// and diff_canonical require, and a key added twice keeps its last value.
class ObjectBuilder {
 public:
  ObjectBuilder& add(std::string key, Value v) {
    members_.push_back(json::Member{std::move(key), std::move(v), {}});
    return *this;
  }
  Value done() {
    Value v(std::move(members_));
    canonicalize(v);
    return v;
  }

 private:
  json::Object members_;
};

// The array keeps the order of items, since canonicalize never reorders array elements.
Value string_list(const std::vector<std::string>& items) {
  json::Array a;
  for (const std::string& s : items) a.emplace_back(s);
  return Value(std::move(a));
}

template <class V>
Value map_value(const std::map<std::string, V>& m) {
  ObjectBuilder b;
  // Keys come from a std::map and are already ordered; done() still canonicalizes. Each value goes
  // through Value's constructor for V, bool for modules and std::string for the AI maps.
  for (const auto& [k, v] : m) b.add(k, Value(v));
  return b.done();
}

// Shared by llm and each ias entry so both carry the same five keys that read_llm and
// read_named_llm expect.
void add_llm_fields(ObjectBuilder& b, const LlmSettings& s) {
  b.add("backend", s.backend)
      .add("model", s.model)
      .add("api_key", s.api_key)
      .add("endpoint", s.endpoint)
      .add("alcance", s.alcance);
}

Value llm_value(const LlmSettings& s) {
  ObjectBuilder b;
  add_llm_fields(b, s);
  return b.done();
}

Value ai_value(const AiConfig& ai) {
  ObjectBuilder b;
  b.add("llm", llm_value(ai.llm)).add("principal_nombre", ai.principal_nombre);
  // ias, por_rol and por_app are left out when empty; llm, principal_nombre, semantic and voz are
  // always written.
  if (!ai.ias.empty()) {
    json::Array a;
    for (const NamedLlm& e : ai.ias) {
      ObjectBuilder eb;
      eb.add("nombre", e.nombre);
      add_llm_fields(eb, e.settings);
      a.push_back(eb.done());
    }
    // Each entry is its own canonical object; the array keeps the order of ai.ias.
    b.add("ias", Value(std::move(a)));
  }
  if (!ai.por_rol.empty()) b.add("por_rol", map_value(ai.por_rol));
  if (!ai.por_app.empty()) b.add("por_app", map_value(ai.por_app));
  // semantic and voz are built inline; each inner builder canonicalizes its own object.
  b.add("semantic", ObjectBuilder()
                        .add("enabled", ai.semantic.enabled)
                        .add("socket", ai.semantic.socket)
                        .add("dim", ai.semantic.dim)
                        .done());
  b.add("voz", ObjectBuilder()
                   .add("stt", ai.voz.stt)
                   .add("tts", ai.voz.tts)
                   .add("llamado", ai.voz.llamado)
                   .add("wake", ai.voz.wake)
                   .add("manos_libres", ai.voz.manos_libres)
                   .done());
  return b.done();
}

Value agente_value(const AgenteSettings& a) {
  ObjectBuilder b;
  // An unset optional flag leaves its key out rather than writing a value.
  auto flag = [&](const char* key, const std::optional<bool>& f) {
    if (f) b.add(key, *f);
  };
  auto list = [&](const char* key, const std::vector<std::string>& l) {
    if (!l.empty()) b.add(key, string_list(l));
  };
  b.add("perfil", a.perfil);
  flag("observe", a.observe);
  flag("compositor", a.compositor);
  flag("control_plane", a.control_plane);
  flag("deploy", a.deploy);
  flag("unit_restart", a.unit_restart);
  flag("identity_bus", a.identity_bus);
  flag("network", a.network);
  flag("root", a.root);
  // autoridades is written even when empty, unlike the other string lists, which list() leaves
  // out.
  b.add("vencimiento", a.vencimiento)
      .add("sesion", a.sesion)
      .add("concedido_en", a.concedido_en)
      .add("revocado", a.revocado)
      .add("exigir_firma", a.exigir_firma)
      .add("autoridades", string_list(a.autoridades))
      .add("concesion_path", a.concesion_path);
  if (!a.escritorios.empty()) {
    json::Array e;
    // Entries are written as numbers, which read_u64_list reads back.
    for (std::uint64_t d : a.escritorios) e.emplace_back(d);
    b.add("escritorios", Value(std::move(e)));
  }
  list("unidades", a.unidades);
  list("deploy_origenes", a.deploy_origenes);
  list("deploy_destinos", a.deploy_destinos);
  list("equipos", a.equipos);
  return b.done();
}

}  // namespace

Value VuxoConfig::to_value() const {
  // Writes every top-level field, so the defaults document built from an empty record holds each
  // key; the result is canonical, which efectiva_hasta relies on when it calls merge_canonical
  // directly.
  ObjectBuilder b;
  b.add("theme_variant", theme_variant)
      .add("accent", accent)
      .add("lang", lang)
      .add("timefmt_24h", timefmt_24h)
      .add("confirmar_destructivas", confirmar_destructivas)
      .add("modules", map_value(modules))
      .add("dientes_outside", dientes_outside)
      .add("sidebar_docked", sidebar_docked)
      .add("dravo_opacidad", dravo_opacidad)
      .add("wallpaper_provider", wallpaper_provider)
      .add("wallpaper_interval_hours", wallpaper_interval_hours)
      .add("wallpaper_kind", wallpaper_kind)
      .add("wallpaper_anim_path", wallpaper_anim_path)
      .add("wallpaper_procedural", wallpaper_procedural)
      .add("ai", ai_value(ai))
      .add("cuota",
           ObjectBuilder().add("certificador_bin", cuota.certificador_bin).add("historias", cuota.historias).done())
      .add("entrada",
           ObjectBuilder().add("rueda_raton", entrada.rueda_raton).add("rueda_touchpad", entrada.rueda_touchpad).done())
      .add("pirlet", ObjectBuilder().add("reactiva", pirlet.reactiva).add("titila_idle", pirlet.titila_idle).done())
      .add("agente", agente_value(agente));
  return b.done();
}

}  // namespace vuxo_config
