#pragma once
// The layer probe: how deep the layer stack of each painted range went and how many images it
// drew, summarised on standard error at most once a second while GLIMRA_DEBUG_CAPAS is on.
#include <cstdint>

namespace glimra_compositor {

// GLIMRA_DEBUG_CAPAS, read once: on for any valid UTF-8 value but exactly "0" (empty included).
bool sonda_capas_activa();
// Records one painted range and prints the summary when a second has passed since the last one.
void reportar_capas(std::uint64_t deepest, std::uint64_t images, std::uint64_t image_nodes, std::uint64_t nodes);

}  // namespace glimra_compositor
