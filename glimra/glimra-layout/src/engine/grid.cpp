#include "engine.hpp"

namespace glimra_layout::engine {

Size<float> compute_grid(Engine& e, NodeId id, const LayoutInput& in) {
  return compute_flexbox(e, id, in);
}

}  // namespace glimra_layout::engine
