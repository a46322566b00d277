#pragma once
// What the GPU tests share.
#include "gpu/gpu.hpp"

namespace glimra_3d_test {

// The colour targets' format: the one the post effects need.
inline constexpr auto kFmt = gpu::TextureFormat::Rgba8Unorm;

}  // namespace glimra_3d_test
