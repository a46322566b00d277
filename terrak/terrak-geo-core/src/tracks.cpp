/*
 * Parses GPX and KML text into MapData by walking xml::Reader events with a few flags of state.
 * parse_gpx turns each track segment or route into a line and each waypoint into a point.
 * parse_kml turns Placemark coordinates into points, lines or polygons. Both attach the first
 * non-blank text they see as a name label. Every push goes through geom with one file-wide budget,
 * and both loops stop once it reaches zero; finish then flags truncation from that same budget.
 */
#include <cmath>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "extent.hpp"
#include "terrak_geo_core/geom.hpp"
#include "terrak_geo_core/parsers.hpp"
#include "terrak_geo_core/xml.hpp"

namespace terrak_geo_core::parsers {

using xml::EventKind;

using detail::middle;

namespace {

// Rejects text that does not parse, and also NaN and infinities.
std::optional<double> finite_number(std::string_view text) {
  auto v = base::parse_f64(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::expected<Loaded, LoadError> finish(MapData map, std::uint64_t budget) {
  // A file with no geometry is an error, not an empty map.
  if (!map.has_geometry()) return std::unexpected(LoadError::empty());
  // The second field is true when the budget ran out, so the input may have been cut short.
  return Loaded{std::move(map), budget == 0};
}

}  // namespace

// The last lat and lon attributes win and come back as {lon, lat}; a missing or non-finite one
// yields nothing.
std::optional<Position> gpx_latlon(std::string_view attrs) {
  std::optional<double> lat, lon;
  for (const auto& a : xml::attributes(attrs)) {
    if (a.name == "lat")
      lat = base::parse_f64(a.raw_value);
    else if (a.name == "lon")
      lon = base::parse_f64(a.raw_value);
  }
  if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) return std::nullopt;
  return Position{*lon, *lat};
}

// Splits on Unicode white space into lon,lat[,alt] tokens: "10.5,47.2,300" gives {10.5, 47.2}, and
// a token without a comma or with a non-finite part is skipped.
std::vector<Position> kml_coords(std::string_view text) {
  std::vector<Position> out;
  std::size_t i = 0;
  while (i < text.size()) {
    // The next run of characters that are not Unicode white space.
    std::size_t start = i, p = i;
    // Skips leading white space one code point at a time, advancing only past code points that are
    // white space.
    while (p < text.size()) {
      std::size_t q = p;
      if (!base::is_unicode_whitespace(base::next_code_point(text, q))) break;
      p = q;
    }
    start = p;
    std::size_t end = p;
    while (end < text.size()) {
      std::size_t q = end;
      if (base::is_unicode_whitespace(base::next_code_point(text, q))) break;
      end = q;
    }
    i = end;
    // Reached only at the end of text, where trailing white space leaves an empty token.
    if (end == start) continue;
    const std::string_view token = text.substr(start, end - start);
    const auto c1 = token.find(',');
    if (c1 == std::string_view::npos) continue;
    // Anything after a second comma, such as altitude, is ignored.
    const auto c2 = token.find(',', c1 + 1);
    const std::string_view second =
        token.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
    auto lon = finite_number(base::trim(token.substr(0, c1)));
    auto lat = finite_number(base::trim(second));
    if (lon && lat) out.push_back({*lon, *lat});
  }
  return out;
}

std::expected<Loaded, LoadError> parse_gpx(std::string_view text) {
  enum class Mode { None, Track, Waypoint };
  MapData map;
  std::uint64_t budget = kFileBudget;
  std::vector<Position> current;
  std::optional<std::string> track_name, wpt_name;
  std::optional<Position> pending;
  Mode mode = Mode::None;

  // The label position is taken before current is moved into push_line, and current is reset
  // afterwards so the next segment starts empty.
  auto end_segment = [&] {
    const auto at = middle(current);
    const std::uint64_t owner = geom::make_feature(map, track_name);
    geom::push_line(map, std::move(current), budget, owner);
    current = {};
    geom::label_at(map, track_name, at);
    track_name.reset();
  };

  xml::Reader reader(text);
  // Stops once the budget is spent or the reader has no further event.
  while (budget > 0) {
    auto ev = reader.next();
    if (!ev) break;
    const std::string_view n = ev->name;
    switch (ev->kind) {
      case EventKind::Start:
        // trk and rte start with an empty point list and no name, and text inside them now names
        // the track.
        if (n == "trk" || n == "rte") {
          current.clear();
          track_name.reset();
          mode = Mode::Track;
        } else if (n == "trkseg") {
          current.clear();
        } else if (n == "trkpt" || n == "rtept") {
          // A trkpt with child elements arrives as Start; self-closing ones are handled under
          // Empty.
          if (auto p = gpx_latlon(ev->attributes)) current.push_back(*p);
        } else if (n == "wpt") {
          // The waypoint is held until its end tag, so text inside it can name it first.
          pending = gpx_latlon(ev->attributes);
          wpt_name.reset();
          mode = Mode::Waypoint;
        }
        break;
      case EventKind::Empty:
        // A self-closing wpt has no text, so it becomes an unnamed point at once.
        if (n == "wpt") {
          if (auto p = gpx_latlon(ev->attributes))
            geom::push_points(map, {*p}, budget, geom::make_feature(map, std::nullopt));
        } else if (n == "trkpt" || n == "rtept") {
          if (auto p = gpx_latlon(ev->attributes)) current.push_back(*p);
        }
        break;
      case EventKind::End:
        if (n == "trkseg") {
          end_segment();
        } else if (n == "rte") {
          end_segment();
          mode = Mode::None;
        } else if (n == "trk") {
          mode = Mode::None;
        } else if (n == "wpt") {
          // A wpt whose lat or lon was unusable leaves pending empty and adds nothing.
          if (pending) {
            geom::push_points(map, {*pending}, budget, geom::make_feature(map, wpt_name));
            geom::label_at(map, wpt_name, pending);
          }
          pending.reset();
          wpt_name.reset();
          mode = Mode::None;
        }
        break;
      case EventKind::Text: {
        // Text outside trk, rte and wpt is ignored; inside them, non-blank text from any child
        // element can become the name.
        if (mode == Mode::None) break;
        auto t = xml::unescape(ev->text);
        if (!t) break;
        const std::string_view s = base::trim(*t);
        if (s.empty()) break;
        auto& target = mode == Mode::Waypoint ? wpt_name : track_name;
        // Later text never replaces a name already set.
        if (!target) target = std::string(s);
        break;
      }
    }
  }
  return finish(std::move(map), budget);
}

std::expected<Loaded, LoadError> parse_kml(std::string_view text) {
  enum class Kind { None, Point, LineString, LinearRing };
  MapData map;
  std::uint64_t budget = kFileBudget;
  std::optional<std::string> name;
  bool in_name = false, in_polygon = false, in_coords = false;
  Kind kind = Kind::None;
  Polygon pending;
  std::string coords;

  xml::Reader reader(text);
  while (budget > 0) {
    auto ev = reader.next();
    if (!ev) break;
    const std::string_view n = ev->name;
    // Placemark resets name and kind, so one placemark's state does not carry into the next.
    if (ev->kind == EventKind::Start) {
      if (n == "Placemark") {
        name.reset();
        kind = Kind::None;
      } else if (n == "name") {
        in_name = true;
      } else if (n == "Point") {
        kind = Kind::Point;
      } else if (n == "LineString") {
        kind = Kind::LineString;
      } else if (n == "LinearRing") {
        kind = Kind::LinearRing;
      } else if (n == "Polygon") {
        // A Polygon collects its LinearRing children in pending until its end tag.
        pending.clear();
        in_polygon = true;
      } else if (n == "coordinates") {
        coords.clear();
        // Coordinates may arrive in several text events, so they are gathered in coords and parsed
        // only at the end tag.
        in_coords = true;
      }
    } else if (ev->kind == EventKind::End) {
      if (n == "name") {
        in_name = false;
      } else if (n == "Point" || n == "LineString" || n == "LinearRing") {
        kind = Kind::None;
      } else if (n == "Polygon") {
        // The label goes at the centroid of the first ring, taken before pending is moved away; a
        // polygon with no rings gets no label position.
        const std::optional<Position> at = pending.empty() ? std::nullopt : geom::centroid(pending.front());
        geom::push_polygon(map, std::move(pending), budget, geom::make_feature(map, name));
        pending = {};
        geom::label_at(map, name, at);
        in_polygon = false;
      } else if (n == "coordinates") {
        auto pos = kml_coords(coords);
        switch (kind) {
          case Kind::LineString: {
            const auto at = middle(pos);
            geom::push_line(map, std::move(pos), budget, geom::make_feature(map, name));
            geom::label_at(map, name, at);
            break;
          }
          case Kind::LinearRing:
            // Rings inside a Polygon wait for its end tag; a lone LinearRing becomes a one-ring
            // polygon right away.
            if (in_polygon) {
              pending.push_back(std::move(pos));
            } else {
              const auto at = geom::centroid(pos);
              geom::push_polygon(map, {std::move(pos)}, budget, geom::make_feature(map, name));
              geom::label_at(map, name, at);
            }
            break;
          case Kind::Point:
            // Only the first coordinate of a Point is used.
            if (!pos.empty()) {
              geom::push_points(map, {pos.front()}, budget, geom::make_feature(map, name));
              geom::label_at(map, name, pos.front());
            }
            break;
          // Coordinates outside any geometry element are dropped.
          case Kind::None: break;
        }
        in_coords = false;
      }
    } else if (ev->kind == EventKind::Text) {
      auto t = xml::unescape(ev->text);
      if (!t) continue;
      if (in_coords) {
        coords += *t;
      } else if (in_name) {
        const std::string_view s = base::trim(*t);
        // Only the first non-blank name text is kept, until the next Placemark clears it.
        if (!s.empty() && !name) name = std::string(s);
      }
    }
  }
  return finish(std::move(map), budget);
}

}  // namespace terrak_geo_core::parsers
