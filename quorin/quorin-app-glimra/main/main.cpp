// quorin: opens the main window with the last chart, or the sample chart on a first start.
#include "glimra_ui/runtime.hpp"
#include "quorin_app_glimra/app/app.hpp"

int main() {
  quorin_app_glimra::startup::ajustar_memoria();
  glimra_ui::run<quorin_app_glimra::Quorin>();
}
