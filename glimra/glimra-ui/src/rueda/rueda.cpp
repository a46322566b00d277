/*
 * Sets the scroll policy once per process through fijar_politica_rueda. If XDG_CURRENT_DESKTOP
 * lists zandor, both flags are set false and no config is read. Otherwise the flags come from
 * VuxoConfig through de_config, and a ConfigWatcher reapplies them on each new config. The watcher
 * lives in a heap cell that is never freed, and watcher_running reports whether it started.
 */
#include "glimra_ui/rueda.hpp"

#include <cstdlib>
#include <mutex>

#include "base/text.hpp"
#include "glimra_entrada/rueda.hpp"
#include "vuxo_config/watch.hpp"

namespace glimra_ui::rueda {

namespace {

// Lives until the process ends.
std::optional<vuxo_config::ConfigWatcher>& watcher_cell() {
  // The cell is created with new and never deleted, so no destructor runs for the watcher during
  // static teardown.
  static auto* cell = new std::optional<vuxo_config::ConfigWatcher>();
  return *cell;
}

void apply_policy(const vuxo_config::VuxoConfig& config) {
  const auto [mouse, touchpad] = de_config(config);
  glimra_entrada::fijar_politica_rueda(mouse, touchpad);
}

// Only ASCII A–Z are folded to lower case. Every other byte, including bytes of multi-byte UTF-8,
// must match exactly. Lengths that differ fail at once.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The value is read as a colon-separated list, and each entry is trimmed and compared without
// regard to case. For example, "GNOME: Zandor" fails on "GNOME", then the rest " Zandor" trims to
// "Zandor" and matches. A missing value, or bytes that are not valid UTF-8, give false. An empty
// string is one empty entry, which gives false.
bool desktop_is_zandor(std::optional<std::string_view> value) {
  if (!value || !base::is_valid_utf8(*value)) return false;
  std::string_view rest = *value;
  while (true) {
    const std::size_t colon = rest.find(':');
    // When there is no colon, substr(0, npos) takes the whole remainder, so the last entry is
    // still checked before the loop returns.
    if (ascii_iequals(base::trim(rest.substr(0, colon)), "zandor")) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// If the variable is unset, the value becomes nullopt, which counts as not zandor.
bool la_sesion_ya_aplica_la_rueda() {
  const char* v = std::getenv("XDG_CURRENT_DESKTOP");
  return desktop_is_zandor(v ? std::optional<std::string_view>(v) : std::nullopt);
}

std::pair<bool, bool> de_config(const vuxo_config::VuxoConfig& config) {
  return {config.entrada.raton_natural(), config.entrada.touchpad_natural()};
}

void sembrar_politica_rueda() {
  static std::once_flag once;
  // Only the first caller runs this. Callers that arrive at the same time wait for it to finish,
  // and later calls do nothing.
  std::call_once(once, [] {
    if (la_sesion_ya_aplica_la_rueda()) {
      glimra_entrada::fijar_politica_rueda(false, false);
      return;
    }
    apply_policy(vuxo_config::VuxoConfig::load());
    // If spawn yields nothing, the policy stays as loaded here and is never refreshed, and
    // watcher_running returns false.
    if (auto w = vuxo_config::ConfigWatcher::spawn([](vuxo_config::VuxoConfig c) { apply_policy(c); })) {
      watcher_cell().emplace(std::move(*w));
    }
  });
}

bool watcher_running() { return watcher_cell().has_value(); }

}  // namespace glimra_ui::rueda
