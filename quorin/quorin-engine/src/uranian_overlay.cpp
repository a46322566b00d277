#include "uranian_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bridge.hpp"
#include "quorin_core/constants.hpp"

namespace quorin_engine::bridge::overlays {

namespace {

using quorin_core::RAD_TO_DEG;
constexpr double kDialOrb = 2.0;

double dial(double degrees) {
  const double r = std::fmod(degrees, 90.0);
  return r < 0.0 ? r + 90.0 : r;
}

// Distance around the 90° dial.
double dial_distance(double a, double b) {
  const double u = std::fabs(a - b);
  return u > 45.0 ? 90.0 - u : u;
}

struct Item {
  std::string key;
  double pos;
};

// Members all lie within 2° of the first. When they straddle 0°/90° (their raw spread is then
// beyond half the dial) the plain mean would land far from all of them, so the circular mean on
// the dial is taken instead.
double group_mean(const std::vector<double>& positions) {
  const auto [lo, hi] = std::minmax_element(positions.begin(), positions.end());
  if (*hi - *lo <= 45.0) {
    double sum = 0.0;
    for (const double p : positions) sum += p;
    return sum / static_cast<double>(positions.size());
  }
  double s = 0.0, c = 0.0;
  for (const double p : positions) {
    const double a = p * 4.0 / RAD_TO_DEG;
    s += std::sin(a);
    c += std::cos(a);
  }
  return dial(std::atan2(s, c) * RAD_TO_DEG / 4.0);
}

}  // namespace

void build_uranian_groups(const quorin_astrology::chart::NatalChart& natal, quorin_render::RenderModel& model) {
  std::vector<Item> items;
  items.reserve(natal.placements.size());
  for (std::size_t i = 0; i < natal.placements.size(); ++i)
    items.push_back({std::string(placement_key(natal, i)), dial(natal.placements[i].longitude * RAD_TO_DEG)});
  // Positions are reduced finite numbers unless a longitude is NaN; NaN sorts last so the order
  // stays a strict weak one.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (std::isnan(a.pos)) return false;
    return std::isnan(b.pos) || a.pos < b.pos;
  });

  std::vector<quorin_render::UranianGroup> groups;
  std::vector<std::string> members;
  std::vector<double> positions;
  const auto emit = [&] {
    if (members.size() >= 2) groups.push_back({members, group_mean(positions)});
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && dial_distance(items[i].pos, positions.front()) <= kDialOrb) {
      members.push_back(items[i].key);
      positions.push_back(items[i].pos);
      continue;
    }
    if (i > 0) emit();
    members = {items[i].key};
    positions = {items[i].pos};
  }
  if (!items.empty()) emit();

  if (groups.size() >= 2 && dial_distance(groups.front().mean, groups.back().mean) <= kDialOrb) {
    auto& first = groups.front().members;
    const auto& last = groups.back().members;
    first.insert(first.end(), last.begin(), last.end());
    groups.pop_back();
  }
  model.uranian_groups = std::move(groups);
}

}  // namespace quorin_engine::bridge::overlays
