#pragma once
// Seeding the wheel-direction policy from the shared configuration, and keeping it current with
// a configuration watcher. Under the suite's own compositor, which already applies the user's
// choice to the wheel events it delivers, the policy stays classic and nothing is read or watched.
#include <optional>
#include <string_view>
#include <utility>

#include "vuxo_config/config.hpp"

namespace glimra_ui::rueda {

// Only the first call in a process does anything: sets the policy from the configuration and
// starts the watcher, which sets it again on every reload (about 200 ms after the last write).
// A watcher that cannot start is ignored; the policy stays as seeded.
void sembrar_politica_rueda();

// True when XDG_CURRENT_DESKTOP lists "zandor" (any ASCII case, white space around each
// ":"-separated piece ignored); false when the variable is absent or not UTF-8.
bool la_sesion_ya_aplica_la_rueda();
bool desktop_is_zandor(std::optional<std::string_view> xdg_current_desktop);

// (mouse natural, touchpad natural) as the configuration asks: the trimmed word is exactly
// "natural", anything else is classic.
std::pair<bool, bool> de_config(const vuxo_config::VuxoConfig& config);

// Whether the seeding left a watcher running (for tests and diagnostics).
bool watcher_running();

}  // namespace glimra_ui::rueda
