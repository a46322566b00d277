// The wheel's labels over a thousand charts computed by the engine (random moments 1900–2100,
// random places between 60° S and 60° N, the application's options), bare and with overlays:
// how many labels collide with a symbol or another label by more than a pixel, how many found no
// free place, and what composing the wheel costs. The counters are the report:
//   collisions  label pairs or label–symbol pairs still overlapping by more than 1 px
//   unplaced    labels for which the wheel found no free place
//   charts      charts composed
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "quorin_engine/entry.hpp"
#include "quorin_model/chart.hpp"
#include "quorin_render/wheel.hpp"

namespace {

using quorin_engine::PipelineRequest;
using quorin_render::draw::WheelBox;

struct Random {
  std::uint64_t s = 0x2545F4914F6CDD1Dull;
  double next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<double>(s >> 11) / 9007199254740992.0;
  }
};

quorin_model::Chart random_chart(Random& r) {
  quorin_model::Chart c = quorin_model::sample_chart();
  auto& b = c.birth_data;
  b.year = 1900 + static_cast<std::int32_t>(200 * r.next());
  b.month = 1 + static_cast<std::uint32_t>(12 * r.next());
  b.day = 1 + static_cast<std::uint32_t>(28 * r.next());
  b.hour = static_cast<std::uint32_t>(24 * r.next());
  b.minute = static_cast<std::uint32_t>(60 * r.next());
  b.tz_offset_minutes = 0;
  b.latitude_deg = -60.0 + 120.0 * r.next();
  b.longitude_deg = -180.0 + 360.0 * r.next();
  return c;
}

float overlap(const WheelBox& a, const WheelBox& b) {
  return std::fmin(std::fmin(a.x1, b.x1) - std::fmax(a.x0, b.x0), std::fmin(a.y1, b.y1) - std::fmax(a.y0, b.y0));
}

std::vector<quorin_render::RenderModel> charts(const std::vector<PipelineRequest>& requests) {
  Random r;
  quorin_engine::ComposeOptions options;
  options.minor = true;
  options.dignities = true;
  std::vector<quorin_render::RenderModel> out;
  for (int i = 0; i < 1000; ++i)
    if (auto m = quorin_engine::compose_with_options(random_chart(r), 0, requests, options))
      out.push_back(std::move(*m));
  return out;
}

void labels(benchmark::State& state, const std::vector<PipelineRequest>& requests) {
  const auto models = charts(requests);
  quorin_render::draw::CompositionOpts o;
  o.size = 600;
  std::int64_t collisions = 0, unplaced = 0, composed = 0;
  for (auto _ : state) {
    collisions = unplaced = composed = 0;
    for (const auto& m : models) {
      const auto [cmds, layout] = quorin_render::draw::compose_wheel_layout(m, o);
      benchmark::DoNotOptimize(cmds);
      unplaced += static_cast<std::int64_t>(layout.unplaced);
      ++composed;
      for (std::size_t i = 0; i < layout.labels.size(); ++i) {
        for (std::size_t j = i + 1; j < layout.labels.size(); ++j)
          collisions += overlap(layout.labels[i], layout.labels[j]) > 1.0f;
        for (const WheelBox& s : layout.symbols) collisions += overlap(layout.labels[i], s) > 1.0f;
      }
    }
  }
  state.counters["charts"] = static_cast<double>(composed);
  state.counters["collisions"] = static_cast<double>(collisions);
  state.counters["unplaced"] = static_cast<double>(unplaced);
}

void BM_WheelLabelsNatal(benchmark::State& state) { labels(state, {}); }
void BM_WheelLabelsTransit(benchmark::State& state) { labels(state, {PipelineRequest::Transit{}}); }
void BM_WheelLabelsProgressionSolarArc(benchmark::State& state) {
  labels(state, {PipelineRequest::Progression{30.0}, PipelineRequest::SolarArc{30.0}});
}
void BM_WheelLabelsTransitProgressionTopocentric(benchmark::State& state) {
  labels(state, {PipelineRequest::Transit{}, PipelineRequest::Progression{30.0}, PipelineRequest::Topocentric{}});
}
BENCHMARK(BM_WheelLabelsNatal)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WheelLabelsTransit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WheelLabelsProgressionSolarArc)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WheelLabelsTransitProgressionTopocentric)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
