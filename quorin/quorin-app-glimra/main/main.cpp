// quorin: opens the main window with the last chart, or the sample chart on a first start.
#include <system_error>
#include <thread>

#include "glimra_ui/runtime.hpp"
#include "quorin_app_glimra/app/app.hpp"
#include "quorin_render/wheel.hpp"

int main() {
  quorin_app_glimra::startup::ajustar_memoria();
  // The wheel's one-time table is built beside the window and the GPU stack, not in the first
  // frame; the process ends without joining it. Without a thread it is built here.
  try {
    std::thread(quorin_render::draw::prepare_tables).detach();
  } catch (const std::system_error&) {
    quorin_render::draw::prepare_tables();
  }
  glimra_ui::run<quorin_app_glimra::Quorin>();
}
