#pragma once
// Uranian groups: bodies standing within 2° of each other on the 90° dial.
#include "quorin_astrology/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine::bridge::overlays {

// Replaces the model's Uranian groups. A group holds every body within 2° (around the dial) of
// its first member; the last group joins the first when their means are within 2°.
void build_uranian_groups(const quorin_astrology::chart::NatalChart& natal, quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
