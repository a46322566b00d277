#pragma once
// Lottie animations as views: an animation is loaded once into a shared, read-only LottieAsset;
// a time becomes a frame, and a frame is painted into the vector scene fitted (contained,
// centred, undistorted) into a rectangle.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "glimra_compositor/view.hpp"
#include "glimra_layout/layout.hpp"
#include "scene2d/geometry.hpp"
#include "scene2d/scene.hpp"

namespace glimra_lottie {

struct LottieError {
  std::string message;
  std::string display() const { return "lottie: " + message; }
};

// The fixed text of a fault caught inside the player while importing.
inline constexpr std::string_view kPlayerFault =
    "rlottie paniqueó al importar (feature no soportada: split rotation/position, asset o blend sin implementar)";

class Composition;

class LottieAsset {
 public:
  static std::expected<LottieAsset, LottieError> from_bytes(std::span<const std::uint8_t> bytes);
  static std::expected<LottieAsset, LottieError> from_str(std::string_view text);

  // In-point and out-point, in frames.
  std::pair<double, double> frames() const;
  double frame_rate() const;
  std::uint32_t width() const;
  std::uint32_t height() const;

  // The frame shown at `t` seconds: looping from the in-point, the in-point for negative or
  // not-a-number times and for animations without length or frame rate.
  double frame_at_time(double t) const;

  // The contain fit of the animation into `r`: scale, then translation.
  scene2d::Affine fit(glimra_layout::LayoutRect r) const;

  void paint_alpha(scene2d::Scene& scene, glimra_layout::LayoutRect r, double frame, double opacity) const;
  void paint(scene2d::Scene& scene, glimra_layout::LayoutRect r, double frame) const {
    paint_alpha(scene, r, frame, 1.0);
  }
  void paint_at_time(scene2d::Scene& scene, glimra_layout::LayoutRect r, double t) const {
    paint_alpha(scene, r, frame_at_time(t), 1.0);
  }

  // A view covering its parent's box (absolute, insets 0, 100 % × 100 %) that paints the frame
  // for `t`. The time is fixed here: an animating caller builds a new view per frame.
  template <class Msg>
  glimra_compositor::View<Msg> view_at_time(double t) const {
    using glimra_layout::Dimension;
    glimra_compositor::View<Msg> v;
    auto& s = v.style();
    s.position = glimra_layout::Position::Absolute;
    s.inset = {Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
    s.size = {Dimension::percent(100), Dimension::percent(100)};
    v.paint_with([asset = *this, t](scene2d::Scene& scene, glimra_text::Typesetter&, glimra_layout::LayoutRect r) {
      asset.paint_at_time(scene, r, t);
    });
    return v;
  }

 private:
  explicit LottieAsset(std::shared_ptr<const Composition> c) : comp_(std::move(c)) {}
  std::shared_ptr<const Composition> comp_;
};

// One clip of a list, optionally cross-fading into another.
struct Transition {
  std::uint32_t next = 0;
  double next_time = 0;
  float progress = 0;
};
struct RenderFrame {
  std::uint32_t current = 0;
  double time = 0;
  std::optional<Transition> transition;
};

// Paints the current clip, or the cross-fade (current at 1 − p, then next at p). Indices past
// the list are skipped.
void paint_render_frame(scene2d::Scene& scene, glimra_layout::LayoutRect r, const RenderFrame& frame,
                        std::span<const LottieAsset> assets);

}  // namespace glimra_lottie
