/*
 * Setters and helpers for view nodes. Uncommon attributes live in a rare block, and semantics in
 * their own spec; both are allocated only when first written. Readers that must not allocate use a
 * shared default instead. Blur radii and ellipsis line counts are clamped on the way in.
 */
#include "glimra_compositor/view_node.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.hpp"

namespace glimra_compositor {

void halt(std::string_view what) { base::fatal(what); }

// An empty span list counts the same as none.
bool TextSpec::has_spans() const { return spans && !spans->empty(); }

ViewRare& NodeCommon::rare_mut() {
  if (!rare) rare = std::make_unique<ViewRare>();
  return *rare;
}

const ViewRare& NodeCommon::rare_or_default() const {
  // A single shared default instance, returned when the node has no rare block, so reading never
  // allocates.
  static const ViewRare kDefault;
  return rare ? *rare : kDefault;
}

semantics::SemanticsSpec& NodeCommon::semantics_mut() {
  if (!semantics) semantics = std::make_unique<semantics::SemanticsSpec>();
  return *semantics;
}

// Builds a new spec rather than editing the old one, so earlier text settings such as family, runs
// or max_lines go back to their defaults.
void ViewNode::set_text(std::string t, float size, Color c, std::uint8_t align) {
  auto spec = std::make_unique<TextSpec>();
  spec->text = std::move(t);
  spec->size = size;
  spec->color = c;
  spec->align = align;
  text = std::move(spec);
}

// Does nothing on a node without text, so it must follow set_text. A count of 0 lines becomes 1.
void ViewNode::set_ellipsis(std::size_t lines) {
  if (!text) return;
  text->max_lines = std::max<std::size_t>(lines, 1);
  text->ellipsis = true;
}

// Negative radii and NaN become 0.
void ViewNode::set_backdrop_blur(float radius) { rare_mut().backdrop_blur = radius > 0 ? radius : 0.0f; }
void ViewNode::set_effects(std::vector<Effect> effects) { rare_mut().effects = std::move(effects); }

Effect Effect::blur(float radius) { return Effect{Kind::Blur, radius > 0 ? radius : 0.0f, {}}; }

// Spreads the 4×4 matrix and the bias into rows of five: row r holds m[4r..4r+3] followed by
// bias[r]. For example, row 1 fills matrix[5..8] with m[4..7] and matrix[9] with bias[1].
Effect Effect::color_filter(const std::array<float, 16>& m, const std::array<float, 4>& bias) {
  Effect e{Kind::ColorFilter, 0, {}};
  for (std::size_t row = 0; row < 4; ++row) {
    for (std::size_t col = 0; col < 4; ++col) e.matrix[row * 5 + col] = m[row * 4 + col];
    e.matrix[row * 5 + 4] = bias[row];
  }
  return e;
}

// Stored as (colour, width), colour first.
void ViewNode::set_border(double width, Color c) { rare_mut().border = std::pair{c, width}; }

void ViewNode::set_radius_corners(double tl, double tr, double br, double bl) {
  // Corners go clockwise from the top left.
  rare_mut().radius_corners = std::array{tl, tr, br, bl};
}

void ViewNode::set_tooltip(std::string t) { rare_mut().tooltip = std::move(t); }

}  // namespace glimra_compositor
