/*
 * Builds the birth-time rectification panel straight from the model: a time nudge, a
 * Naibod/Ptolomeo key toggle, editable ages of known events, the best offset found with its error
 * profile, RQ triggers and primary directions. Every button only emits a model Msg. The view reads
 * m.time_offset, m.rect_flag, m.rect_events, m.rect_result, m.triggers and m.directions and keeps
 * no state of its own. profile_strokes maps the profile into a rectangle as a pure function, and
 * profile_box's painter only turns its result into two strokes.
 */
#include "quorin_app_glimra/panels/rectificar.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "glimra_widget_segmented/segmented.hpp"
#include "quorin_app_glimra/panels/registry.hpp"
#include "quorin_app_glimra/view/base.hpp"
#include "quorin_app_glimra/view/glyphs.hpp"
#include "quorin_app_glimra/view/tiles.hpp"
#include "scene2d/scene.hpp"
#include "vocet_localize/localize.hpp"

namespace quorin_app_glimra::chrome::rectificar {
namespace {

using view::pct;
using view::px;
using view::slot;

using glimra_compositor::Color;
using glimra_layout::AlignContent;
using glimra_layout::AlignItems;
using glimra_layout::FlexDirection;
using model::Msg;
using quorin_render::draw::Rgba;
namespace msg = model::msg;

// Theme slot indices for the accent, body-text and muted colours used throughout the panel.
constexpr std::size_t kAccent = 15, kText = 9, kMuted = 10;
// Caps on the trigger and direction rows drawn in the panel.
constexpr std::size_t kMaxTriggers = 24, kMaxDirections = 40;

// Copies the compositor colour into the drawing Rgba channel by channel, for the glyph views.
Rgba rgba(Color c) { return Rgba{c.r, c.g, c.b, c.a}; }

// A full-width row of the given height, children 4 px apart and centred vertically.
AppView row(float height, std::vector<AppView> kids) {
  AppView v;
  auto& s = v.style();
  s.size = {pct(100), px(height)};
  s.gap.width = px(4);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  v.children(std::move(kids));
  return v;
}

// A fixed-width box holding one text line (or nothing).
AppView text_box(float width, std::string text, float size, Color color) {
  AppView v;
  auto& s = v.style();
  s.size.width = px(width);
  s.align_items = AlignItems::Center;
  s.flex_shrink = 0;
  if (!text.empty()) v.child(AppView{}.text_aligned(std::move(text), size, color, 0));
  return v;
}

// The profile is copied into float pairs and moved into the painter closure by value, so painting
// does not refer back to the Rectificacion.
AppView profile_box(const quorin_engine::rectify::Rectificacion& r, const glimra_theme::Theme& theme) {
  std::vector<std::pair<float, float>> points;
  points.reserve(r.perfil.size());
  for (const auto& [o, e] : r.perfil) points.emplace_back(static_cast<float>(o), e);
  const Color marker = slot(theme, kAccent), curve = slot(theme, kMuted);
  const auto best = static_cast<float>(r.mejor_offset_s);
  AppView v;
  auto& s = v.style();
  s.size = {pct(100), px(56)};
  s.flex_shrink = 0;
  v.background(slot(theme, 2)).radius(3);
  v.paint_with([points = std::move(points), marker, curve, best](scene2d::Scene& scene, glimra_text::Typesetter&,
                                                                 glimra_layout::LayoutRect rect) {
    const auto strokes = profile_strokes(points, best, rect.x, rect.y, rect.width, rect.height);
    // With fewer than two usable points nothing is drawn, the best-offset marker included.
    if (!strokes) return;
    auto brush = [](Color c) { return scene2d::Brush(scene2d::Color{c.r, c.g, c.b, c.a}); };
    auto style = [](double w) {
      return scene2d::Stroke(w).with_join(scene2d::Join::Round).with_caps(scene2d::Cap::Round).with_miter_limit(4);
    };
    scene2d::BezPath mark;
    mark.move_to({strokes->marker_top.first, strokes->marker_top.second});
    mark.line_to({strokes->marker_bottom.first, strokes->marker_bottom.second});
    scene.stroke(style(1.5), scene2d::Affine::identity(), brush(marker), std::nullopt, mark);
    scene2d::BezPath path;
    // The curve here has at least two points, because profile_strokes returns nullopt otherwise.
    path.move_to({strokes->curve.front().first, strokes->curve.front().second});
    for (std::size_t i = 1; i < strokes->curve.size(); ++i)
      path.line_to({strokes->curve[i].first, strokes->curve[i].second});
    scene.stroke(style(1.2), scene2d::Affine::identity(), brush(curve), std::nullopt, path);
  });
  return v;
}

glimra_widget_segmented::SegmentedPalette segmented_palette(const glimra_theme::Theme& t) {
  return {slot(t, 5), slot(t, 1), slot(t, 9), slot(t, 10), slot(t, 8)};
}

}  // namespace

// Always signed: 5 prints "+5 min" and -15 prints "-15 min".
std::string nudge_label(std::int64_t minutes) { return fmt::format("Jog de hora — offset {:+} min", minutes); }

std::string best_line(std::int64_t s, float error) {
  // The magnitude is taken in unsigned arithmetic so negating the most negative int64 cannot
  // overflow. The sign goes on the minutes, which truncate toward zero: -125 s prints "-125 s  (-2
  // min 05 s)".
  const std::uint64_t rest = (s < 0 ? 0 - static_cast<std::uint64_t>(s) : static_cast<std::uint64_t>(s)) % 60;
  return fmt::format("mejor: {:+} s  ({:+} min {:02} s)  ·  error {:.3f}", s, s / 60, rest, error);
}

// Points with a NaN coordinate are dropped before the bounds are taken, so one bad sample cannot
// poison the mapping.
std::optional<ProfileStrokes> profile_strokes(const std::vector<std::pair<float, float>>& points, float best_offset,
                                              float x, float y, float w, float h) {
  std::vector<std::pair<float, float>> usable;
  usable.reserve(points.size());
  for (const auto& p : points)
    if (!std::isnan(p.first) && !std::isnan(p.second)) usable.push_back(p);
  if (usable.size() < 2) return std::nullopt;
  float min_o = std::numeric_limits<float>::infinity(), max_o = -min_o, min_e = min_o, max_e = -min_o;
  for (const auto& [o, e] : usable) {
    min_o = std::fmin(min_o, o);
    max_o = std::fmax(max_o, o);
    min_e = std::fmin(min_e, e);
    max_e = std::fmax(max_e, e);
  }
  // Equal values must not divide by zero.
  const float span_o = std::fmax(max_o - min_o, 1.0f), span_e = std::fmax(max_e - min_e, 1e-6f);
  // Leaves a 4 px inset on each side, and the inner width and height are kept at least 1.
  const float ox = x + 4, oy = y + 4, iw = std::fmax(w - 8, 1.0f), ih = std::fmax(h - 8, 1.0f);
  // Example: offsets from -600 to 600 in a 200 px wide rect give ox = x+4 and iw = 192, so offset
  // 0 maps to x+100.
  auto map_x = [&](float o) { return ox + (o - min_o) / span_o * iw; };
  ProfileStrokes out;
  // The marker spans the full rect height rather than the inset. best_offset is not clamped, so
  // the marker is placed even when it lies outside the sampled offsets.
  const float bx = map_x(best_offset);
  out.marker_top = {bx, y};
  out.marker_bottom = {bx, y + h};
  out.curve.reserve(usable.size());
  // The smallest error maps to oy and the largest to oy+ih.
  for (const auto& [o, e] : usable) out.curve.emplace_back(map_x(o), oy + (e - min_e) / span_e * ih);
  return out;
}

// A disabled button gets muted text and no click handler or hover fill, but still takes the same
// space.
AppView mini_btn(std::string label, Msg message, bool enabled, const glimra_theme::Theme& theme) {
  AppView b;
  auto& s = b.style();
  s.size.height = px(22);
  s.padding = {px(6), px(6), px(0), px(0)};
  s.align_items = AlignItems::Center;
  s.justify_content = AlignContent::Center;
  s.flex_shrink = 0;
  b.radius(4).background(slot(theme, 1));
  if (enabled) {
    b.on_click(std::move(message));
    b.hover_fill() = slot(theme, 8);
  }
  b.child(AppView{}.text_aligned(std::move(label), 11, slot(theme, enabled ? kText : kMuted), 1));
  return b;
}

AppView rectify_view(const model::Model& m, const glimra_theme::Theme& theme) {
  const Color accent = slot(theme, kAccent), text = slot(theme, kText), muted = slot(theme, kMuted);
  std::vector<AppView> kids;

  kids.push_back(view::section_label(nudge_label(m.time_offset), theme));
  {
    std::vector<AppView> btns;
    // Nudge steps are shown next to a header that reads time_offset in minutes; the "0" button
    // sends ResetNudge instead of a step.
    for (const std::int64_t d : {-60, -10, -1, 1, 10, 60})
      btns.push_back(mini_btn(fmt::format("{:+}", d), Msg(msg::NudgeTime{d}), true, theme));
    btns.push_back(mini_btn("0", Msg(msg::ResetNudge{}), true, theme));
    kids.push_back(row(26, std::move(btns)));
  }

  kids.push_back(view::section_label(vocet_localize::t("quorin-arc-year-key"), theme));
  {
    // Index 0 (Naibod) is selected when rect_flag is set, and choosing index 0 sends
    // SetDirectionKey{true}, so the shown selection and the flag agree.
    AppView seg = glimra_widget_segmented::segmented_view<Msg>(
        {"Naibod", "Ptolomeo"}, m.rect_flag ? 0 : 1, segmented_palette(theme),
        [](std::size_t i) { return Msg(msg::SetDirectionKey{i == 0}); });
    seg.style().flex_shrink = 0;
    kids.push_back(std::move(seg));
  }

  kids.push_back(view::section_label("Eventos conocidos (edad)", theme));
  for (std::size_t i = 0; i < m.rect_events.size(); ++i) {
    // The event's position in rect_events is what identifies it in the adjust and remove messages.
    const auto idx = static_cast<std::uint64_t>(i);
    std::vector<AppView> cells;
    cells.push_back(text_box(48, fmt::format("{:.1f} a", m.rect_events[i]), 12, text));
    // Ages move in steps of ±1 and ±0.1 years.
    const std::pair<const char*, double> steps[] = {{"-1", -1.0}, {"+1", 1.0}, {"-0.1", -0.1}, {"+0.1", 0.1}};
    for (const auto& [label, delta] : steps)
      cells.push_back(mini_btn(label, Msg(msg::AdjustRectEvent{idx, delta}), true, theme));
    cells.push_back(mini_btn("quitar", Msg(msg::RemoveRectEvent{idx}), true, theme));
    kids.push_back(row(26, std::move(cells)));
  }
  {
    std::vector<AppView> btns;
    btns.push_back(mini_btn("+ evento", Msg(msg::AddRectEvent{}), true, theme));
    // Rectificar stays disabled until at least one known event exists.
    btns.push_back(mini_btn("Rectificar", Msg(msg::RunRectify{}), !m.rect_events.empty(), theme));
    kids.push_back(row(26, std::move(btns)));
  }

  // The best offset, the apply button and the profile appear only once a result is stored in the
  // model.
  if (m.rect_result) {
    const auto& r = *m.rect_result;
    kids.push_back(view::line(best_line(r.mejor_offset_s, r.mejor_puntaje), 11, accent));
    std::vector<AppView> apply;
    apply.push_back(mini_btn(vocet_localize::t("quorin-apply-to-birth"), Msg(msg::ApplyRectify{}), true, theme));
    kids.push_back(row(26, std::move(apply)));
    kids.push_back(profile_box(r, theme));
  }

  kids.push_back(view::section_label(fmt::format("Triggers RQ — edad {:.1f} a", m.rect_span), theme));
  {
    std::vector<AppView> btns;
    // The span in years moves in steps of ±1 and ±5; triggers are recomputed only when
    // ComputeTriggers is sent.
    const std::pair<const char*, double> steps[] = {{"-5", -5.0}, {"-1", -1.0}, {"+1", 1.0}, {"+5", 5.0}};
    for (const auto& [label, delta] : steps)
      btns.push_back(mini_btn(label, Msg(msg::AdjustRectSpan{delta}), true, theme));
    btns.push_back(mini_btn(vocet_localize::t("quorin-see-triggers"), Msg(msg::ComputeTriggers{}), true, theme));
    kids.push_back(row(26, std::move(btns)));
  }
  // Draws at most kMaxTriggers rows. A converging trigger tints both body glyphs with the accent
  // colour and adds the label.
  for (std::size_t i = 0; i < std::min(m.triggers.size(), kMaxTriggers); ++i) {
    const auto& t = m.triggers[i];
    const Rgba body = rgba(t.converging ? accent : text);
    std::vector<AppView> cells;
    cells.push_back(glyphs::body_view(t.directed, 15, body));
    // "D" for a direct direction, "C" for any other.
    cells.push_back(text_box(14, t.direction == quorin_render::RqDirection::Direct ? "D" : "C", 11, muted));
    cells.push_back(glyphs::body_view(t.target, 15, body));
    cells.push_back(text_box(52, fmt::format("{:.2f}°", t.separation), 11, muted));
    cells.push_back(text_box(80, t.converging ? "convergencia" : "", 10, accent));
    kids.push_back(row(20, std::move(cells)));
  }

  // Both the section and its rows are left out when there are no directions. The heading counts
  // every direction, even though at most kMaxDirections are listed.
  if (!m.directions.empty()) {
    kids.push_back(
        view::section_label(fmt::format("Direcciones primarias topocéntricas ({})", m.directions.size()), theme));
    for (std::size_t i = 0; i < std::min(m.directions.size(), kMaxDirections); ++i) {
      const auto& d = m.directions[i];
      std::vector<AppView> cells;
      cells.push_back(glyphs::body_view(d.promisor, 15, rgba(text)));
      cells.push_back(text_box(84, d.aspecto, 10, muted));
      cells.push_back(glyphs::body_view(d.significador, 15, rgba(text)));
      cells.push_back(text_box(48, fmt::format("{:.1f} a", d.edad), 11, accent));
      kids.push_back(row(20, std::move(cells)));
    }
  }

  return view::tile_container(std::move(kids));
}

}  // namespace quorin_app_glimra::chrome::rectificar

namespace quorin_app_glimra::panels {

// This row function reads the model, not a fixed count, and the content is rectify_view itself
// because it draws from the model rather than from the chart.
extern const Panel kRectificador{
    model::ToolPanel::Rectificador,
    "Rectificador de hora",
    // Each event and trigger adds its row to the panel's fixed ones.
    [](const model::Model& m) { return m.rect_events.size() + m.triggers.size() + 18; },
    chrome::rectificar::rectify_view,
};

}  // namespace quorin_app_glimra::panels
