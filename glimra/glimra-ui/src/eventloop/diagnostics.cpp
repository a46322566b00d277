/*
 * Diagnostic output and environment switches for the event loop. Warnings go to glimra_hal's aviso
 * writer. Timing milestones are printed only while GLIMRA_TIMING is set. Three feature switches
 * are each read from the environment once and then cached in a function-local static.
 */
#include "glimra_ui/eventloop/diagnostics.hpp"

#include <fmt/format.h>
#include <atomic>
#include <chrono>
#include <cstdlib>

#include "base/text.hpp"
#include "glimra_hal/aviso.hpp"

namespace glimra_ui::eventloop {

void aviso_error(std::string_view text) { glimra_hal::aviso::escribir(text); }

void timing_hito(std::string_view label) {
  // The variable is checked on every call, not cached, so a milestone's output depends on the
  // environment at that moment.
  if (std::getenv("GLIMRA_TIMING") == nullptr) return;
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before the epoch is printed as 0 rather than as a negative number.
  const auto ms = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  aviso_error(fmt::format("[glimra-timing] {} epoch_ms={}", label, ms));
}

void timing_primer_present() {
  // exchange makes only the first caller, on any thread, print the milestone; later calls print
  // nothing.
  static std::atomic<bool> done{false};
  if (!done.exchange(true)) timing_hito("primer-present");
}

// An unset variable, or a value that is not valid UTF-8, counts as on. Only the exact values "0",
// "no" and "off" turn the switch off, so "false" or "OFF" leave it on.
bool on_unless_negated(const char* value) {
  if (value == nullptr) return true;
  const std::string_view v(value);
  if (!base::is_valid_utf8(v)) return true;
  return v != "0" && v != "no" && v != "off";
}

// Any set value in valid UTF-8 turns the switch on, including "0" and the empty string.
bool present_and_valid(const char* value) { return value != nullptr && base::is_valid_utf8(value); }

bool frame_callback_enabled() {
  // Read at the first call only; changing the environment afterwards has no effect.
  static const bool on = on_unless_negated(std::getenv("GLIMRA_FRAME_CALLBACK"));
  return on;
}

bool modo_vsync_activo() {
  static const bool on = on_unless_negated(std::getenv("GLIMRA_VSYNC_FRAMES"));
  return on;
}

bool skip_habilitado() {
  static const bool on = present_and_valid(std::getenv("GLIMRA_SKIP"));
  return on;
}

}  // namespace glimra_ui::eventloop
