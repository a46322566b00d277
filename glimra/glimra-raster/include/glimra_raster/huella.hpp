#pragma once
// The scene fingerprint: one 64-bit value over the whole content of a scene's encoding, equal for
// equal scenes in every frame and every run, so the toolkit can skip work when nothing changed.
// Images and fonts count by identity, not by their bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/stable_hasher.hpp"
#include "scene2d/scene.hpp"

namespace glimra_raster::huella {

// Always a value for our scenes; callers treat an absent one as "unknown", equal to nothing.
std::optional<std::uint64_t> huella_escena(const scene2d::Scene& scene);
std::optional<std::uint64_t> huella_escena(const scene2d::Encoding& encoding);

// Independent hashes of "path_tags", "path_data", "draw_tags", "draw_data", "transforms" and
// "resources", in that order, for diagnostics (which stream changed between two frames).
std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const scene2d::Scene& scene);
std::array<std::pair<std::string_view, std::uint64_t>, 6> huella_por_tramo(const scene2d::Encoding& encoding);

// The path coordinates as floats, in stream order (a copy, for diagnostics).
std::vector<float> coords_de_paths(const scene2d::Scene& scene);

void hash_transform(const scene2d::Transform32& transform, base::StableHasher& state);
void hash_resources(const scene2d::Resources& resources, base::StableHasher& state);

}  // namespace glimra_raster::huella
