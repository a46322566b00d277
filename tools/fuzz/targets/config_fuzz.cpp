// Configuration layers: two JSON documents (separated by a NUL byte) merged as layers. The
// merge is canonical (members sorted, each key once), every overlay value wins, and the sparse
// difference of the merged document from itself is empty.
#include <cstdint>
#include <string_view>

#include "base/json.hpp"
#include "check.hpp"
#include "vuxo_config/layers.hpp"

namespace json = base::json;

namespace {

bool canonical(const json::Value& v) {
  if (v.is_array()) {
    for (const json::Value& e : v.as_array())
      if (!canonical(e)) return false;
    return true;
  }
  if (!v.is_object()) return true;
  const json::Object& o = v.as_object();
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (i > 0 && !(o[i - 1].key < o[i].key)) return false;
    if (!canonical(o[i].value)) return false;
  }
  return true;
}

// Every leaf of the overlay is in the merged document; objects merge, anything else replaces.
bool overlay_wins(const json::Value& merged, const json::Value& overlay) {
  if (!overlay.is_object() || !merged.is_object()) return merged == overlay;
  for (const json::Member& m : overlay.as_object()) {
    const json::Value* got = merged.find(m.key);
    if (got == nullptr || !overlay_wins(*got, m.value)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\0');
  auto base = json::parse(text.substr(0, cut));
  if (!base) return 0;
  json::Value overlay = json::Value(json::Object{});
  if (cut != std::string_view::npos) {
    auto o = json::parse(text.substr(cut + 1));
    if (!o) return 0;
    overlay = std::move(*o);
  }
  json::Value merged = *base;
  json::Value expected_overlay = overlay;
  vuxo_config::canonicalize(expected_overlay);
  vuxo_config::merge_json(merged, overlay);
  FUZZ_CHECK(canonical(merged));
  FUZZ_CHECK(overlay_wins(merged, expected_overlay));
  const json::Value none = vuxo_config::diff_sparse(merged, merged);
  FUZZ_CHECK(none.is_object() && none.as_object().empty());
  json::Value secrets_from = merged;
  (void)vuxo_config::extraer_secretos(secrets_from);
  return 0;
}
