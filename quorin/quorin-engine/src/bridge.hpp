#pragma once
// The helpers between the astrology engine and the render model: the render keys of bodies, signs
// and placements, the ends of the natal aspects, the natal layers and summary, and the key and
// title every overlay is recorded with. The pipeline that uses them is in pipeline.hpp.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "natal_inputs.hpp"
#include "quorin_astrology/aspect.hpp"
#include "quorin_astrology/chart.hpp"
#include "quorin_engine/error.hpp"
#include "quorin_engine/options.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/model.hpp"
#include "quorin_sky/body.hpp"

namespace quorin_engine::bridge {

using quorin_astrology::chart::NatalChart;

// "sun" … "pluto"; both nodes "north_node"; both Liliths "lilith"; "ceres" … "vesta"; Chiron,
// Pholus, Eris and Sedna "chiron".
std::string_view render_key(quorin_sky::Body body);
// "aries" … "pisces", by sign index modulo 12.
std::string_view sign_key(std::uint32_t sign);
// The mirrored south node keeps an identity of its own in the model.
inline constexpr std::string_view SOUTH_NODE_KEY = "south_node";
inline constexpr std::string_view SOUTH_NODE_NAME = "South Node";

// The south node that the natal chart mirrors from its first lunar node: the placement after the
// requested bodies.
bool is_south_node_mirror(const NatalChart& chart, std::size_t index);
// The placement's render key: "south_node" for the mirror, else render_key of its body.
std::string_view placement_key(const NatalChart& chart, std::size_t index);
// The placement's display name: "South Node" for the mirror, else the body's display name.
std::string_view placement_name(const NatalChart& chart, std::size_t index);

// The two placements an aspect of `find_aspects` joins, as indices into the chart's placements.
// A body stands for its first placement, except that an aspect with a lunar node whose separation
// only the mirrored south node gives is the south node's (and of two equal aspects, the second).
struct AspectEnds {
  std::size_t a = 0;
  std::size_t b = 0;
};
// One entry per aspect; an end whose body has no placement is the placement count.
std::vector<AspectEnds> aspect_ends(const NatalChart& chart,
                                    const std::vector<quorin_astrology::aspect::Aspect>& aspects);

}  // namespace quorin_engine::bridge

namespace quorin_engine::bridge::overlays {

// Weight limits of the aspect lines by kind; they do not follow the orb scale.
double line_limit(quorin_astrology::aspect::AspectKind k);

// The modern western orbs times the scale (0 for a scale ≤ 0 or NaN); body factors unchanged.
quorin_astrology::aspect::OrbTable build_orb_table(double orb_scale);

// The twelve sign glyphs at 30·n + 15 over the boundaries 0, 30, …, 330; radius 1, order 0.
quorin_render::Layer sign_ring_layer(std::string name);

// The natal layers (sign ring, cusps, bodies, aspect lines), title, angles and place.
quorin_render::RenderModel build_render_model(const quorin_model::Chart& chart, const NatalChart& natal,
                                              const std::vector<quorin_astrology::aspect::Aspect>& aspects,
                                              std::chrono::steady_clock::time_point start);

// Marks the natal body glyphs with their essential dignity.
void annotate_dignities(const NatalChart& natal, quorin_render::RenderModel& model);

// One "natal" row per aspect, then the whole summary sorted stably by orb.
void populate_natal_aspect_summary(const NatalChart& natal,
                                   const std::vector<quorin_astrology::aspect::Aspect>& aspects,
                                   quorin_render::RenderModel& model);

void push_overlay_meta(quorin_render::RenderModel& model, std::string key, std::string title);

// The key an overlay is recorded with ("transit", "solar_arc", …).
std::string_view overlay_key(const PipelineRequest& request);
// Its title; `count` is the number of Uranian groups, lots or fixed stars the overlay produced
// (unused by the other overlays). A return whose body key is unknown gets the key as its name.
std::string overlay_title(const PipelineRequest& request, std::size_t count);

// Whole milliseconds elapsed since `start`.
std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point start);

// Stable sort of the whole aspect summary by orb, smallest first (NaN last).
void sort_aspect_summary(quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
