/*
 * Looks up and edits the AI models of AiConfig: one principal model (llm, labelled by its trimmed
 * principal_nombre or "principal") and the ordered ias list, with names compared exactly.
 * name_taken covers both the principal label and every entry, and the naming and rename operations
 * use it to check that a name is free. Edits keep por_rol and por_app in step: removing a model
 * drops the mappings that named it, and renaming rewrites them. Making an entry principal swaps it
 * with llm in place.
 */
#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "vuxo_config/ai.hpp"

namespace vuxo_config {

bool LlmSettings::is_set() const { return !base::trim(backend).empty(); }

std::string VozSettings::effective_llamado() const {
  std::string_view t = base::trim(llamado);
  return t.empty() ? std::string("dravo") : std::string(t);
}

std::string AiConfig::principal_label() const {
  std::string_view t = base::trim(principal_nombre);
  return t.empty() ? std::string("principal") : std::string(t);
}

std::vector<std::string> AiConfig::nombres() const {
  std::vector<std::string> out;
  out.reserve(ias.size() + 1);
  out.push_back(principal_label());
  for (const NamedLlm& e : ias) out.push_back(e.nombre);
  return out;
}

NamedLlm* AiConfig::entry(std::string_view name) {
  auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& e) { return e.nombre == name; });
  return it == ias.end() ? nullptr : &*it;
}

// The const overload reuses the mutable search and changes nothing.
const NamedLlm* AiConfig::entry(std::string_view name) const { return const_cast<AiConfig*>(this)->entry(name); }

bool AiConfig::name_taken(std::string_view name) const { return name == principal_label() || entry(name) != nullptr; }

std::string AiConfig::nombre_ia_unico(std::string_view base_name) const {
  std::string base(base::trim(base_name));
  if (base.empty()) base = "IA";
  // Example: with principal "principal" and entries "IA" and "IA 2", base "IA" is taken, "IA 2" is
  // taken, and "IA 3" is returned.
  if (!name_taken(base)) return base;
  // At most ias.size() + 1 names are taken, so this ends.
  for (std::size_t n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!name_taken(candidate)) return candidate;
  }
}

const LlmSettings* AiConfig::por_nombre(std::string_view name) const {
  // The principal label is checked first, so an entry that carries the same name is shadowed here.
  if (name == principal_label()) return &llm;
  const NamedLlm* e = entry(name);
  return e ? &e->settings : nullptr;
}

const LlmSettings& AiConfig::resolve(std::optional<std::string_view> role, std::optional<std::string_view> app) const {
  const std::string* mapped = nullptr;
  if (app) {
    auto it = por_app.find(std::string(*app));
    if (it != por_app.end()) mapped = &it->second;
  }
  if (!mapped && role) {
    auto it = por_rol.find(std::string(*role));
    if (it != por_rol.end()) mapped = &it->second;
  }
  if (!mapped) return llm;
  // A mapping that equals the principal label or is blank gives llm. A mapping that names an
  // unknown model also falls back to llm below, so the returned reference always refers to a
  // member of this record.
  if (*mapped == principal_label() || base::trim(*mapped).empty()) return llm;
  const NamedLlm* e = entry(*mapped);
  return e ? e->settings : llm;
}

std::string AiConfig::agregar_ia() {
  std::string name = nombre_ia_unico("IA");
  ias.push_back(NamedLlm{name, LlmSettings{}});
  return name;
}

std::optional<std::string> AiConfig::duplicar_ia(std::string_view name) {
  const LlmSettings* found = por_nombre(name);
  if (!found) return std::nullopt;
  LlmSettings copy = *found;  // copied before ias may reallocate
  // Duplicating "IA" gives "IA copia", and a second duplicate of "IA" gives "IA copia 2".
  std::string new_name = nombre_ia_unico(std::string(name) + " copia");
  ias.push_back(NamedLlm{new_name, std::move(copy)});
  return new_name;
}

namespace {
void drop_mappings(std::map<std::string, std::string>& m, std::string_view name) {
  std::erase_if(m, [&](const auto& kv) { return kv.second == name; });
}
void rename_mappings(std::map<std::string, std::string>& m, std::string_view from, const std::string& to) {
  for (auto& [key, value] : m)
    if (value == from) value = to;
}
}  // namespace

bool AiConfig::eliminar_ia(std::string_view name) {
  // The principal cannot be removed; only entries of ias can.
  if (name == principal_label()) return false;
  auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& e) { return e.nombre == name; });
  if (it == ias.end()) return false;
  // The name is copied before erase, because `name` may view the string of the erased entry.
  std::string removed = it->nombre;
  ias.erase(it);
  drop_mappings(por_rol, removed);
  drop_mappings(por_app, removed);
  return true;
}

bool AiConfig::renombrar_ia(std::string_view old_name, std::string_view new_name) {
  std::string fresh(base::trim(new_name));
  if (fresh.empty()) return false;
  // A rename to the same name only trims and is allowed; any other taken name refuses the rename.
  if (fresh != old_name && name_taken(fresh)) return false;
  std::string old(old_name);  // may alias a field that changes below
  // When principal_nombre is blank, renaming "principal" stores an explicit name.
  if (old == principal_label()) {
    principal_nombre = fresh;
  } else if (NamedLlm* e = entry(old)) {
    e->nombre = fresh;
  } else {
    return false;
  }
  // Mappings are rewritten by exact match on the old name, so they follow the model.
  rename_mappings(por_rol, old, fresh);
  rename_mappings(por_app, old, fresh);
  return true;
}

bool AiConfig::set_ia_campo(std::string_view name, std::string_view field, std::string_view value) {
  LlmSettings* target = nullptr;
  if (name == principal_label()) {
    target = &llm;
  } else if (NamedLlm* e = entry(name)) {
    target = &e->settings;
  } else {
    return false;
  }
  std::string* slot = nullptr;
  if (field == "backend")
    slot = &target->backend;
  else if (field == "model")
    slot = &target->model;
  else if (field == "api_key")
    slot = &target->api_key;
  else if (field == "endpoint")
    slot = &target->endpoint;
  // Any other field, alcance included, refuses and changes nothing.
  if (!slot) return false;
  *slot = std::string(value);
  return true;
}

bool AiConfig::hacer_principal(std::string_view name) {
  if (name == principal_label()) return false;
  auto it = std::find_if(ias.begin(), ias.end(), [&](const NamedLlm& e) { return e.nombre == name; });
  if (it == ias.end()) return false;
  // The position is kept so that the old principal takes the chosen entry's place. Example:
  // principal A with entries [B, C]; making C principal gives principal C with entries [B, A].
  const auto pos = it - ias.begin();
  NamedLlm chosen = std::move(*it);
  ias.erase(it);
  // principal_label() is read before principal_nombre is overwritten, so a blank principal name is
  // stored as "principal" in the new entry. Mappings stay valid because each name moves with its
  // model.
  NamedLlm previous{principal_label(), std::move(llm)};
  llm = std::move(chosen.settings);
  principal_nombre = std::move(chosen.nombre);
  ias.insert(ias.begin() + pos, std::move(previous));
  return true;
}

}  // namespace vuxo_config
