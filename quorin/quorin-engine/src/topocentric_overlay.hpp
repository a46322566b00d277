#pragma once
// The topocentric overlay: every natal body as seen from the birth place (parallax), the aspects
// among those positions, and the cusps of the topocentric (Polich-Page) houses.
#include "quorin_astrology/chart.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine::bridge::overlays {

// Appends the "topocentric" ring and, where the houses exist, its cusp layer, plus the aspect
// rows (minor aspects only when `minor`). Never fails: inside the polar circles the cusp layer is
// left out and one line goes to standard error.
void build_topocentric_overlay(const quorin_astrology::chart::NatalChart& natal, bool minor,
                               quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
