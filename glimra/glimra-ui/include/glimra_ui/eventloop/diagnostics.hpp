#pragma once
// The runtime's one-line diagnostics and its once-read environment switches.
#include <string_view>

namespace glimra_ui::eventloop {

// One line on standard error through the toolkit's warning writer.
void aviso_error(std::string_view text);

// "[glimra-timing] <label> epoch_ms=<ms>" when GLIMRA_TIMING is present (any value; looked up
// at every call); nothing otherwise.
void timing_hito(std::string_view label);
// The "primer-present" milestone, once per process.
void timing_primer_present();

// Switch rules, as pure functions of the variable's value (null: unset).
// On unless exactly "0", "no" or "off"; unset or not valid UTF-8 count as on.
bool on_unless_negated(const char* value);
// On when set to valid UTF-8 (empty included).
bool present_and_valid(const char* value);

// GLIMRA_FRAME_CALLBACK, GLIMRA_VSYNC_FRAMES and GLIMRA_SKIP, read once per process.
bool frame_callback_enabled();
bool modo_vsync_activo();
bool skip_habilitado();

}  // namespace glimra_ui::eventloop
