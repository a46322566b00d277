#pragma once
// The application as the toolkit's runtime drives it: start-up builds the model, `update` applies
// one message and runs the common tail, and the view functions compose the window on every frame.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "glimra_compositor/view.hpp"
#include "glimra_entrada/key.hpp"
#include "glimra_ui/handle.hpp"
#include "quorin_app_glimra/model/model.hpp"
#include "quorin_app_glimra/model/msg.hpp"

namespace quorin_app_glimra {

struct Quorin {
  using Model = model::Model;
  using Msg = model::Msg;

  static constexpr std::string_view title = "quorin · canvas (glimra)";

  // Never fails: every failing step is logged or replaced by its default.
  static Model init(glimra_ui::Handle<Msg>& handle);
  static glimra_compositor::View<Msg> view(const Model& m);
  static std::optional<glimra_compositor::View<Msg>> view_overlay(const Model& m);
  static Model update(Model m, Msg msg, glimra_ui::Handle<Msg>& handle);
  // False only for the animation tick while no view reads its time and no print waits to be
  // reported: the frame on screen stays.
  static bool changes_view(const Model& m, const Msg& msg);
  static std::optional<Msg> on_key(const Model& m, const glimra_entrada::KeyEvent& key);
  static std::optional<Msg> on_wheel(const Model& m, float dx, float dy, float x, float y,
                                     glimra_entrada::Modifiers mods);
  static std::optional<Msg> on_resize(const Model& m, float width, float height);
};

namespace startup {

// The allocator's settings for a long-running program with worker threads, made first thing in
// main: large buffers (a print's raster, its PNG, star lists) are always mapped, so that freeing
// them returns them to the system, and the workers share two arenas instead of each keeping the
// memory it freed. Without them a session that prints and creates charts grows by half.
void ajustar_memoria();

// Start-up with the given command line (program path first).
model::Model init_with_args(glimra_ui::Handle<model::Msg>& handle, const std::vector<std::string>& args);
// The process's own command line (from /proc/self/cmdline), program path first.
std::vector<std::string> process_args();
// Whether an argument is exactly "--sky".
bool wants_sky(const std::vector<std::string>& args);

}  // namespace startup

namespace update {

// The module's update: status reset, dispatch, common tail.
model::Model update(model::Model m, model::Msg msg, glimra_ui::Handle<model::Msg>& handle);

}  // namespace update

}  // namespace quorin_app_glimra
