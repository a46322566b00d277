// Measuring text and intrinsic leaves for layout, and the layer probe of painting.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "glimra_compositor/measure.hpp"
#include "glimra_compositor/medicion.hpp"
#include "texto.hpp"

namespace glimra_compositor {

// Width comes from the known width, otherwise from the kind of available space: max-content takes
// the natural width, min-content takes 0, and a definite length takes the smaller of it and the
// natural width, floored at 0. Height is the known height, otherwise it is scaled to keep the
// natural aspect ratio. Example: natural 200×100 with a definite 150 gives w=150 and
// h=100*150/200=75.
SizeF measure_intrinsic(IntrinsicSize natural, KnownSize known, AvailSize avail) {
  const float w0 = std::max(natural.width, 0.0f), h0 = std::max(natural.height, 0.0f);
  float w;
  if (known.width) {
    w = *known.width;
  } else {
    switch (avail.width.kind) {
      case AvailableSpace::Kind::MaxContent: w = w0; break;
      case AvailableSpace::Kind::MinContent: w = 0.0f; break;
      default: {
        const float a = avail.width.px;
        // A comparison with a NaN yields the available length.
        const float m = std::isnan(w0) || std::isnan(a) ? a : std::min(a, w0);
        // A NaN is passed through unchanged; any other value is floored at 0.
        w = std::isnan(m) ? m : std::max(m, 0.0f);
      }
    }
  }
  float h;
  if (known.height)
    h = *known.height;
  else if (w0 > 0 && h0 > 0)
    h = h0 * w / w0;
  else
    h = h0;
  return {w, h};
}

// The line limit for wrapping is the known width plus one, else the definite available width, else
// 0 for min-content. A no_wrap text, or max-content space, lays out with no limit.
SizeF measure_text_node(glimra_text::Typesetter& ts, const TextMeasure& m, KnownSize known, AvailSize avail) {
  std::optional<float> limit;
  if (!m.no_wrap) {
    if (known.width)
      limit = *known.width + 1.0f;
    else if (avail.width.kind == AvailableSpace::Kind::Definite)
      limit = avail.width.px;
    else if (avail.width.kind == AvailableSpace::Kind::MinContent)
      limit = 0.0f;  // break at every opportunity
  }
  const glimra_text::Layout l = lay_out(ts, m, {0, 0, 0, 1}, limit);
  // With a limit the laid-out width is reported; without one, full_width is reported instead.
  return {limit ? l.width() : l.full_width(), l.height()};
}

// Text measures are checked before intrinsic sizes. A text node with no typesetter, or a node
// found in neither map, measures as zero.
SizeF Medidor::operator()(KnownSize known, AvailSize avail, NodeId node) const {
  if (text) {
    if (const TextMeasure* t = text->find(node.v))
      return typesetter ? measure_text_node(*typesetter, *t, known, avail) : SizeF{};
  }
  if (intrinsic) {
    if (const IntrinsicSize* s = intrinsic->find(node.v)) return measure_intrinsic(*s, known, avail);
  }
  return {};
}

}  // namespace glimra_compositor

// ---- the layer probe ----

namespace glimra_compositor {

namespace {
// One aggregate per tree size, matched by the node count of a painted range; calls, images and
// image nodes add up over a reporting window, and deepest keeps the maximum.
struct Forma {
  std::uint64_t nodes = 0, calls = 0, images = 0, image_nodes = 0, deepest = 0;
};
// FORMAS and ULTIMO_MS are read and written only under this mutex; PICO is atomic and keeps its
// value across report windows.
std::mutex FORMAS_MUTEX;
std::vector<Forma> FORMAS;
std::atomic<std::uint64_t> PICO{0};
std::uint64_t ULTIMO_MS = 0;
const std::chrono::steady_clock::time_point T0 = std::chrono::steady_clock::now();
}  // namespace

// The environment is read once per process: the probe is on when the variable is set, is valid
// UTF-8, and is not "0".
bool sonda_capas_activa() {
  static const bool on = [] {
    const char* v = std::getenv("GLIMRA_DEBUG_CAPAS");
    return v != nullptr && base::is_valid_utf8(v) && std::string_view(v) != "0";
  }();
  return on;
}

void reportar_capas(std::uint64_t deepest, std::uint64_t images, std::uint64_t image_nodes, std::uint64_t nodes) {
  std::lock_guard lock(FORMAS_MUTEX);
  auto it = std::find_if(FORMAS.begin(), FORMAS.end(), [&](const Forma& f) { return f.nodes == nodes; });
  if (it == FORMAS.end()) {
    FORMAS.push_back({nodes, 1, images, image_nodes, deepest});
  } else {
    ++it->calls;
    it->images += images;
    it->image_nodes += image_nodes;
    it->deepest = std::max(it->deepest, deepest);
  }
  std::uint64_t pico = PICO.load();
  // On a failed exchange, pico is reloaded with the current peak, so the loop ends as soon as the
  // stored peak is at least deepest.
  while (deepest > pico && !PICO.compare_exchange_weak(pico, deepest)) {
  }
  const auto now = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - T0).count());
  // The subtraction is clamped at 0. Within one second of the last report, data keeps accumulating
  // and nothing is printed.
  if ((now > ULTIMO_MS ? now - ULTIMO_MS : 0) < 1000) return;
  ULTIMO_MS = now;
  // Entries are ordered by call count, descending; the stable sort keeps first-seen order among
  // ties.
  std::stable_sort(FORMAS.begin(), FORMAS.end(), [](const Forma& a, const Forma& b) { return a.calls > b.calls; });
  std::string joined;
  for (const Forma& f : FORMAS) {
    if (!joined.empty()) joined += " | ";
    joined += fmt::format("{}n×{} img {}/{} prof {}", f.nodes, f.calls, f.images, f.image_nodes, f.deepest);
  }
  std::fputs(
      fmt::format("glimra-capas · en 1s por árbol: {} · pico histórico {}\n", joined, std::max(PICO.load(), deepest))
          .c_str(),
      stderr);
  // Each window starts empty after printing, while the historic peak in PICO survives.
  FORMAS.clear();
}

}  // namespace glimra_compositor
