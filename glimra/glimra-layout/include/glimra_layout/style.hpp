#pragma once
// The style record of a layout node: CSS flexbox and grid properties with CSS meanings.
// Defaults: display flex, direction row, grow 0, shrink 1, basis auto, position relative,
// overflow visible, border-box sizing; unset alignment behaves as CSS `normal`.
#include <cstdint>
#include <optional>
#include <vector>

namespace glimra_layout {

// A length in logical pixels, a percentage of the reference size, or auto. Where auto has no
// meaning (padding, border, gap) it counts as 0. Lengths that are not finite count as auto.
struct Dimension {
  enum class Kind : std::uint8_t { Auto, Length, Percent };
  Kind kind = Kind::Auto;
  float value = 0.0f;  // pixels, or percent (100 = the whole reference size)

  static constexpr Dimension auto_() { return {}; }
  static constexpr Dimension length(float px) { return {Kind::Length, px}; }
  static constexpr Dimension percent(float pct) { return {Kind::Percent, pct}; }
  bool is_auto() const { return kind == Kind::Auto; }
  bool operator==(const Dimension&) const = default;
};

// The shorthands styles are written with: px(8), pct(100).
inline constexpr Dimension px(float v) { return Dimension::length(v); }
inline constexpr Dimension pct(float v) { return Dimension::percent(v); }

template <class T>
struct Size {
  T width{};
  T height{};
  bool operator==(const Size&) const = default;
};

template <class T>
struct Edges {
  T left{};
  T right{};
  T top{};
  T bottom{};
  bool operator==(const Edges&) const = default;
};

enum class Display : std::uint8_t { Flex, Grid, None };
enum class Position : std::uint8_t { Relative, Absolute };
enum class Overflow : std::uint8_t { Visible, Hidden, Scroll };
enum class BoxSizing : std::uint8_t { BorderBox, ContentBox };
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };

// align-items, align-self, justify-items, justify-self. Unset means `normal`.
enum class AlignItems : std::uint8_t { Start, End, FlexStart, FlexEnd, Center, Stretch };
// align-content, justify-content. Unset means `normal`.
enum class AlignContent : std::uint8_t {
  Start,
  End,
  FlexStart,
  FlexEnd,
  Center,
  Stretch,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly
};

// One side of a grid track's sizing function.
struct TrackBound {
  enum class Kind : std::uint8_t { Length, Percent, Auto, MinContent, MaxContent, Fr, FitContent };
  Kind kind = Kind::Auto;
  float value = 0.0f;  // pixels, percent, flex factor, or the fit-content limit
  bool is_percent_limit = false;  // fit-content(x%) when true
  bool operator==(const TrackBound&) const = default;
};

// A track sizing function: minmax(min, max). Single forms are built by the helpers below.
struct TrackSize {
  TrackBound min;
  TrackBound max;
  bool operator==(const TrackSize&) const = default;

  static TrackSize px(float v) { return {{TrackBound::Kind::Length, v}, {TrackBound::Kind::Length, v}}; }
  static TrackSize percent(float p) { return {{TrackBound::Kind::Percent, p}, {TrackBound::Kind::Percent, p}}; }
  // `1fr` is minmax(auto, 1fr).
  static TrackSize fr(float f) { return {{TrackBound::Kind::Auto}, {TrackBound::Kind::Fr, f}}; }
  static TrackSize auto_() { return {{TrackBound::Kind::Auto}, {TrackBound::Kind::Auto}}; }
  static TrackSize min_content() { return {{TrackBound::Kind::MinContent}, {TrackBound::Kind::MinContent}}; }
  static TrackSize max_content() { return {{TrackBound::Kind::MaxContent}, {TrackBound::Kind::MaxContent}}; }
  static TrackSize minmax(TrackBound lo, TrackBound hi) { return {lo, hi}; }
  static TrackSize fit_content_px(float limit) {
    return {{TrackBound::Kind::Auto}, {TrackBound::Kind::FitContent, limit}};
  }
  static TrackSize fit_content_percent(float pct) {
    return {{TrackBound::Kind::Auto}, {TrackBound::Kind::FitContent, pct, true}};
  }
};

inline TrackBound px_bound(float v) { return {TrackBound::Kind::Length, v}; }
inline TrackBound percent_bound(float p) { return {TrackBound::Kind::Percent, p}; }
inline TrackBound fr_bound(float f) { return {TrackBound::Kind::Fr, f}; }
inline TrackBound auto_bound() { return {TrackBound::Kind::Auto}; }
inline TrackBound min_content_bound() { return {TrackBound::Kind::MinContent}; }
inline TrackBound max_content_bound() { return {TrackBound::Kind::MaxContent}; }

// One entry of a grid template: a track, or repeat(count | auto-fill | auto-fit, tracks).
struct TrackEntry {
  enum class Repeat : std::uint8_t { None, Count, AutoFill, AutoFit };
  Repeat repeat = Repeat::None;
  std::uint16_t count = 1;
  std::vector<TrackSize> tracks;  // one track when repeat is None
  bool operator==(const TrackEntry&) const = default;

  TrackEntry() = default;
  TrackEntry(TrackSize t) : tracks{t} {}  // implicit: a template lists tracks directly
  static TrackEntry repeat_count(std::uint16_t n, std::vector<TrackSize> ts) {
    TrackEntry e;
    e.repeat = Repeat::Count;
    e.count = n;
    e.tracks = std::move(ts);
    return e;
  }
  static TrackEntry auto_fill(std::vector<TrackSize> ts) {
    TrackEntry e;
    e.repeat = Repeat::AutoFill;
    e.tracks = std::move(ts);
    return e;
  }
  static TrackEntry auto_fit(std::vector<TrackSize> ts) {
    TrackEntry e;
    e.repeat = Repeat::AutoFit;
    e.tracks = std::move(ts);
    return e;
  }
};

enum class GridAutoFlow : std::uint8_t { Row, Column, RowDense, ColumnDense };

// One end of a grid placement: auto, a line number (1-based; negative counts from the end of
// the explicit grid; 0 is invalid and counts as auto) or a span.
struct GridPlacement {
  enum class Kind : std::uint8_t { Auto, Line, Span };
  Kind kind = Kind::Auto;
  std::int16_t value = 0;
  bool operator==(const GridPlacement&) const = default;

  static GridPlacement auto_() { return {}; }
  static GridPlacement line(std::int16_t n) { return {Kind::Line, n}; }
  static GridPlacement span(std::int16_t n) { return {Kind::Span, n}; }
};

struct GridLine {
  GridPlacement start;
  GridPlacement end;
  bool operator==(const GridLine&) const = default;
};

struct Style {
  Display display = Display::Flex;
  Position position = Position::Relative;
  BoxSizing box_sizing = BoxSizing::BorderBox;
  Size<Overflow> overflow{Overflow::Visible, Overflow::Visible};
  Edges<Dimension> inset{};

  Size<Dimension> size{};
  Size<Dimension> min_size{};
  Size<Dimension> max_size{};
  std::optional<float> aspect_ratio;  // width / height

  Edges<Dimension> margin{Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
  Edges<Dimension> padding{Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};
  Edges<Dimension> border{Dimension::length(0), Dimension::length(0), Dimension::length(0), Dimension::length(0)};

  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignItems> justify_items;
  std::optional<AlignItems> justify_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  Size<Dimension> gap{Dimension::length(0), Dimension::length(0)};  // width = column gap

  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  Dimension flex_basis{};
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;

  std::vector<TrackEntry> grid_template_rows;
  std::vector<TrackEntry> grid_template_columns;
  std::vector<TrackSize> grid_auto_rows;     // empty: auto
  std::vector<TrackSize> grid_auto_columns;  // empty: auto
  GridAutoFlow grid_auto_flow = GridAutoFlow::Row;
  GridLine grid_row{};
  GridLine grid_column{};

  // Field by field; a float that is not a number never compares equal, so such a style is
  // always treated as changed.
  bool operator==(const Style&) const = default;
};

}  // namespace glimra_layout
