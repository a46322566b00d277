#include "quorin_app_glimra/ops/astro_handlers.hpp"

namespace quorin_app_glimra::handlers {

void Astronomy::operator()(msg::AstroReady& r) {
  // The state is immutable once made: sharing it is as good as a copy.
  if (r.generation == m.astro_gen) m.astro = std::move(r.state);
}

void Astronomy::operator()(msg::StarsReady& s) {
  if (s.generation == m.stars_gen) m.stars = std::move(s.stars);
}

}  // namespace quorin_app_glimra::handlers
