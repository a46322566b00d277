/*
 * Draws the natal bodies as seen from the birth place. Each placement's longitude is moved into
 * the tropical frame by adding the ayanamsha. Parallax is then applied from its distance, the
 * birth latitude, the RAMC and the obliquity, and the result is brought back onto the chart's
 * zodiac. The positions form a ring, and each pair's first matching aspect becomes a summary row.
 * Polich-Page cusps are added as a second layer when they can be computed.
 */
#include "topocentric_overlay.hpp"

#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "base/float_text.hpp"
#include "base/log.hpp"
#include "bridge.hpp"
#include "quorin_astrology/house_system.hpp"
#include "quorin_astrology/topocentric.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge::overlays {

namespace {

constexpr base::log::Target kLog{"quorin-engine", base::log::Unheard::Stderr};

using quorin_core::AU_KM;
using quorin_core::normalize_two_pi;
using quorin_core::RAD_TO_DEG;

// Angle and orb are in degrees; a pair qualifies when its separation lies within `orb` of `angle`.
struct TopoAspect {
  std::string_view key;
  float angle;
  float orb;
};

// Tried in this order; the last four only with minor aspects.
constexpr std::array<TopoAspect, 9> kAspects{{{"conjunction", 0.0f, 8.0f},
                                              {"sextile", 60.0f, 4.0f},
                                              {"square", 90.0f, 6.0f},
                                              {"trine", 120.0f, 6.0f},
                                              {"opposition", 180.0f, 8.0f},
                                              {"semi_sextile", 30.0f, 2.0f},
                                              {"semi_square", 45.0f, 2.0f},
                                              {"sesquiquadrate", 135.0f, 2.0f},
                                              {"quincunx", 150.0f, 3.0f}}};

}  // namespace

void build_topocentric_overlay(const quorin_astrology::chart::NatalChart& natal, bool minor,
                               quorin_render::RenderModel& model) {
  using quorin_render::Glyph;
  using quorin_render::Layer;
  // In radians, like the placement longitudes it is added to and subtracted from.
  const double aya = natal.ayanamsha;

  std::vector<Glyph> glyphs;
  glyphs.reserve(natal.placements.size());
  for (std::size_t i = 0; i < natal.placements.size(); ++i) {
    const auto& p = natal.placements[i];
    // The parallax needs tropical coordinates of date; the result goes back onto the chart's zodiac.
    const auto [lon, lat] = quorin_astrology::topocentric::topocentric_ecliptic(
        normalize_two_pi(p.longitude + aya), p.latitude, p.distance / AU_KM, natal.birth.location.latitude(),
        natal.ramc, natal.obliquity);
    (void)lat;
    // Degrees in [0, 360) on the chart's zodiac.
    const float deg = static_cast<float>(normalize_two_pi(lon - aya) * RAD_TO_DEG);
    Glyph g;
    g.key = std::string(placement_key(natal, i));
    g.label = base::fixed_f64(deg, 2) + "° topo";
    g.lon = deg;
    // Taken from the natal speed; the parallax step does not touch it.
    g.retrograde = p.speed < 0.0;
    glyphs.push_back(std::move(g));
  }

  // Without `minor`, only the first five entries are tried: conjunction through opposition.
  const std::size_t tried = minor ? kAspects.size() : 5;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
      // Folds the separation into [0, 180]: lons 10 and 350 give fmod(-340) = -340, then 20.
      float s = std::fmod(glyphs[i].lon - glyphs[j].lon, 360.0f);
      if (s < 0.0f) s += 360.0f;
      if (s > 180.0f) s = 360.0f - s;
      // The first aspect in table order whose orb covers the deviation wins, so each pair gives at
      // most one row.
      for (std::size_t k = 0; k < tried; ++k) {
        const float dev = std::fabs(s - kAspects[k].angle);
        // Written as a negated `>=` so that a NaN deviation skips every aspect.
        if (!(kAspects[k].orb >= dev)) continue;
        quorin_render::AspectSummary row;
        row.layer = "topocentric";
        row.body_a = glyphs[i].key;
        row.body_b = glyphs[j].key;
        row.aspect = std::string(kAspects[k].key);
        // The row holds the actual deviation from the exact angle, not the allowed orb.
        row.orb = dev;
        model.aspect_summary.push_back(std::move(row));
        break;
      }
    }
  }
  // Re-sorts the whole summary, rows of earlier layers included.
  sort_aspect_summary(model);

  Layer ring;
  ring.geometry = quorin_render::Geometry::Ring{};
  ring.name = "topocentric";
  ring.glyphs = std::move(glyphs);
  ring.radius = 0.5f;
  ring.order = 8;
  ring.kind = quorin_render::LayerKind::Bodies;
  model.layers.push_back(std::move(ring));

  // Polich-Page cusps from the RAMC, the birth latitude and the obliquity; the result can be an
  // error.
  const auto houses =
      quorin_astrology::house_system::Houses::compute(quorin_astrology::house_system::HouseSystem::PolichPage,
                                                      natal.ramc, natal.birth.location.latitude(), natal.obliquity);
  // On failure the ring and the aspect rows are already in the model and stay there; only the cusp
  // layer is left out.
  if (!houses) {
    base::log::log(kLog, base::log::Level::Warn,
                   "[bridge] PolichPage no disponible en lat polar: " + houses.error().debug());
    return;
  }
  Layer cusps;
  quorin_render::Geometry::Angles angles;
  cusps.name = "topocentric";
  for (std::size_t k = 0; k < 12; ++k) {
    // On the zodiac of the bodies, as the natal cusp layer is drawn.
    const double deg = normalize_two_pi(houses->cusps[k] - aya) * RAD_TO_DEG;
    angles.values.push_back(static_cast<float>(deg));
    Glyph g;
    g.key = fmt::format("h{}", k + 1);
    // The label glyph sits 4° past its cusp line.
    g.lon = static_cast<float>(deg + 4.0);
    g.house = static_cast<std::uint8_t>(k + 1);
    cusps.glyphs.push_back(std::move(g));
  }
  cusps.geometry = std::move(angles);
  cusps.radius = 0.78f;
  cusps.order = 9;
  cusps.kind = quorin_render::LayerKind::Cusps;
  model.layers.push_back(std::move(cusps));
}

}  // namespace quorin_engine::bridge::overlays
