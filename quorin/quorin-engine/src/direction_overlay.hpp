#pragma once
// The primary-direction overlay: every natal body directed direct and converse to an age, drawn on
// two rings, and the RQ triggers of the directed points against the natal bodies and angles.
#include "quorin_astrology/chart.hpp"
#include "quorin_astrology/primary_direction.hpp"
#include "quorin_render/model.hpp"

namespace quorin_engine::bridge::overlays {

// Appends the "pd_direct" and "pd_converse" rings and replaces the model's RQ triggers. Directed
// longitudes are given on the chart's zodiac (the ayanamsha taken off in a sidereal chart), like
// the natal points they are compared with. Never fails.
void build_primary_directions_overlay(const quorin_astrology::chart::NatalChart& natal, double age,
                                      quorin_astrology::primary_direction::DirectionKey key,
                                      quorin_render::RenderModel& model);

}  // namespace quorin_engine::bridge::overlays
