/*
 * Turns the natal chart into its n-th harmonic chart, changing the model in place. apply_harmonic
 * multiplies each natal body longitude by n. It then uses harmonic_aspect_lines to rebuild the
 * natal aspect lines and the aspect summary from the new positions. It also uses harmonic_spectrum
 * to score harmonics 1 to 32 from the longitudes as they were before multiplying. kAspects holds
 * the aspect angles and orbs that the line builder tests in order.
 */
#include "quorin_render/harmonic.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "angles.hpp"
#include "fmt/format.h"

namespace quorin_render::harmonic {

namespace {

using detail::angular_distance;
using detail::reduce360;

// One aspect the line builder tests: its name, the target separation in degrees, and the largest
// deviation from that target that still counts.
struct HarmonicAspect {
  std::string_view key;
  float angle;
  float orb;
};

// In test order; the orb windows do not overlap.
constexpr std::array<HarmonicAspect, 12> kAspects{{
    {"conjunction", 0.0f, 8.0f},
    {"opposition", 180.0f, 7.0f},
    {"trine", 120.0f, 6.0f},
    {"square", 90.0f, 6.0f},
    {"sextile", 60.0f, 4.0f},
    {"quincunx", 150.0f, 2.5f},
    {"sesquiquadrate", 135.0f, 2.0f},
    {"biquintile", 144.0f, 2.0f},
    {"quintile", 72.0f, 2.0f},
    {"septile", 51.428574f, 1.5f},
    {"semisquare", 45.0f, 2.0f},
    {"semisextile", 30.0f, 2.0f},
}};

// Both name and kind must match, so a natal layer of any other kind is not treated as bodies.
bool is_natal_bodies(const Layer& l) { return l.name == "natal" && l.kind == LayerKind::Bodies; }

}  // namespace

void apply_harmonic(RenderModel& model, std::uint32_t n) {
  // Harmonics 0 and 1 leave the model untouched, so it keeps its plain longitudes and its label.
  if (n <= 1) return;
  const float factor = static_cast<float>(n);

  // Collected before the loop below multiplies them, because the spectrum is scored on the
  // unmultiplied longitudes.
  std::vector<float> original;
  for (const Layer& layer : model.layers)
    if (is_natal_bodies(layer))
      for (const Glyph& g : layer.glyphs) original.push_back(g.lon);

  // Built from glyphs only; point marks are rotated with them but take no part in the aspect
  // lines.
  std::vector<HarmonicPoint> points;
  for (Layer& layer : model.layers) {
    if (!is_natal_bodies(layer)) continue;
    for (Glyph& g : layer.glyphs) {
      g.lon = reduce360(g.lon * factor);
      points.push_back({g.key, g.lon});
    }
    if (auto* marks = layer.geometry.get_if<Geometry::Points>())
      for (PointMark& p : marks->points) p.lon = reduce360(p.lon * factor);
  }

  std::vector<LineSeg> lines = harmonic_aspect_lines(points);
  // Each natal AspectLines layer gets the same freshly built list, replacing whatever geometry it
  // held.
  for (Layer& layer : model.layers)
    if (layer.name == "natal" && layer.kind == LayerKind::AspectLines) layer.geometry = Geometry::Lines{lines};

  // The summary is rebuilt to match the new lines; applying is unknown for harmonic aspects, so it
  // is left empty.
  model.aspect_summary.clear();
  for (const LineSeg& l : lines)
    model.aspect_summary.push_back(
        AspectSummary{"natal", l.body_a, l.body_b, l.aspect, static_cast<double>(l.orb), std::nullopt});

  model.harmonic = n;
  model.harmonic_spectrum = harmonic_spectrum(original, 32);
  model.label = fmt::format("{} · H{}", model.label, n);
}

// Returns exactly max scores, where entry k-1 is the score for harmonic k. With fewer than two
// longitudes, every score is 0.
std::vector<float> harmonic_spectrum(const std::vector<float>& longitudes, std::uint32_t max) {
  std::vector<float> out;
  out.reserve(max);
  for (std::uint32_t k = 1; k <= max; ++k) {
    const float kf = static_cast<float>(k);
    float strength = 0.0f;
    for (std::size_t i = 0; i < longitudes.size(); ++i) {
      for (std::size_t j = i + 1; j < longitudes.size(); ++j) {
        const float d = angular_distance(reduce360(longitudes[i] * kf), reduce360(longitudes[j] * kf));
        // Each pair that lies within 10 degrees at this harmonic adds a share that falls off
        // linearly. For example, d = 4 adds 0.6, and d of 10 or more adds nothing.
        if (d < 10.0f) strength += 1.0f - d / 10.0f;
      }
    }
    out.push_back(strength);
  }
  return out;
}

std::vector<LineSeg> harmonic_aspect_lines(const std::vector<HarmonicPoint>& points) {
  std::vector<LineSeg> lines;
  for (std::size_t i = 0; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const float sep = angular_distance(points[i].lon, points[j].lon);
      for (const HarmonicAspect& a : kAspects) {
        // A conjunction's target is 0, so its deviation is the separation itself. The negated test
        // also skips a NaN deviation.
        const float deviation = a.angle == 0.0f ? sep : std::fabs(sep - a.angle);
        if (!(deviation <= a.orb)) continue;
        // Tighter aspects draw heavier. For example, a square at separation 93 has deviation 3
        // against orb 6, giving a weight of 1 - 0.65 * 0.5 = 0.675.
        const float weight = std::fmin(std::fmax(1.0f - 0.65f * deviation / a.orb, 0.3f), 1.0f);
        lines.push_back(
            LineSeg{std::string(a.key), points[i].key, points[j].key, points[i].lon, points[j].lon, weight, deviation});
        // Only the first aspect in kAspects order that matches is kept, so each pair yields at
        // most one line.
        break;
      }
    }
  }
  // Sorted by orb, with the tightest first. Being stable, equal orbs keep their pair order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const LineSeg& a, const LineSeg& b) { return detail::total_less(a.orb, b.orb); });
  return lines;
}

}  // namespace quorin_render::harmonic
