/*
 * Decodes Mapbox Vector Tile protobuf bytes into lon/lat features. Message walks one message's
 * fields with every bound clamped to its span. decode_mvt_tile hands each layer field to
 * decode_layer, which gathers name, extent and feature blobs before passing each feature to
 * decode_feature. decode_feature expands the varint command stream and keeps a running cursor in
 * tile units. It converts each vertex with tile_to_lonlat and emits points, lines through flush,
 * or one polygon built from its rings. zoom_for_span and lonlat_to_tile map a lon/lat view onto
 * Web Mercator tile indices.
 */
#include "terrak_geo_core/vt.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "varint.hpp"

namespace terrak_geo_core::vt {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Protobuf wire types; the group markers 3 and 4 are not listed, so they end a message.
enum WireType : std::uint32_t { kVarint = 0, kFixed64 = 1, kLengthDelimited = 2, kFixed32 = 5 };

// One decoded field: number and wire type come from the key varint, and only the member matching
// the wire type is filled, the other staying 0 or empty.
struct Field {
  std::uint32_t number;
  std::uint32_t wire;
  std::uint64_t varint;  // wire type 0
  Bytes data;            // wire type 2
};

// Walks the fields of one message; every skip and length is clamped to its end, and a wire type
// that cannot be skipped, or a varint cut short, ends the message.
class Message {
 public:
  explicit Message(Bytes bytes) : bytes_(bytes) {}

  std::optional<Field> next() {
    if (pos_ >= bytes_.size()) return std::nullopt;
    auto key = detail::read_varint(bytes_, pos_);
    if (!key) return std::nullopt;
    // The key packs the field number above three wire-type bits: key 0x1A is field 3 with wire
    // type 2.
    Field f{static_cast<std::uint32_t>(*key >> 3), static_cast<std::uint32_t>(*key & 7), 0, {}};
    switch (f.wire) {
      case kVarint: {
        auto v = detail::read_varint(bytes_, pos_);
        if (!v) return std::nullopt;
        f.varint = *v;
        return f;
      }
      case kFixed64: skip(8); return f;
      case kFixed32: skip(4); return f;
      case kLengthDelimited: {
        auto len = detail::read_varint(bytes_, pos_);
        if (!len) return std::nullopt;
        const std::uint64_t start = std::min<std::uint64_t>(pos_, bytes_.size());
        // A length past the end is cut to the bytes that remain, and pos_ lands on the end, so the
        // next call returns nothing.
        const std::uint64_t n = std::min<std::uint64_t>(*len, bytes_.size() - start);
        f.data = bytes_.subspan(start, n);
        pos_ = start + n;
        return f;
      }
      default: return std::nullopt;
    }
  }

 private:
  void skip(std::uint64_t n) {
    // A skip past the end stops at the end.
    pos_ = std::min<std::uint64_t>(bytes_.size(), pos_ + std::min<std::uint64_t>(n, bytes_.size()));
  }
  Bytes bytes_;
  std::uint64_t pos_ = 0;
};

// Valid UTF-8 is copied as is; otherwise the text is rebuilt from the code points
// base::next_code_point reads.
std::string lossy_utf8(Bytes b) {
  const std::string_view s(reinterpret_cast<const char*>(b.data()), b.size());
  if (base::is_valid_utf8(s)) return std::string(s);
  std::string out;
  for (std::size_t i = 0; i < s.size();) base::append_utf8(out, base::next_code_point(s, i));
  return out;
}

std::int32_t zigzag_step(std::int32_t cursor, std::uint32_t u) {
  // Zigzag decoding: u = 3 gives -2 and u = 4 gives 2; the sum wraps in unsigned arithmetic, so a
  // huge delta cannot overflow a signed int.
  const std::uint32_t delta = (u >> 1) ^ (0u - (u & 1u));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(cursor) + delta);
}

void decode_feature(Bytes feature, std::uint32_t z, std::uint32_t x, std::uint32_t y, double extent,
                    const std::string& layer, std::vector<TileFeature>& out) {
  std::uint32_t kind = 0;
  Bytes geometry;
  Message m(feature);
  while (auto f = m.next()) {
    if (f->number == 3 && f->wire == kVarint)
      kind = static_cast<std::uint32_t>(f->varint);
    else if (f->number == 4 && f->wire == kLengthDelimited)
      geometry = f->data;
  }
  // Field 3 is the geometry type (1 point, 2 line, 3 polygon); an unknown or missing type drops
  // the feature.
  if (kind < 1 || kind > 3) return;

  std::vector<std::uint32_t> cmds;
  // A truncated varint ends the command list at the last complete value.
  for (std::uint64_t pos = 0; pos < geometry.size();) {
    auto v = detail::read_varint(geometry, pos);
    if (!v) break;
    cmds.push_back(static_cast<std::uint32_t>(*v));
  }

  std::int32_t cx = 0, cy = 0;
  std::vector<Position> path;
  std::vector<Ring> rings;
  auto here = [&] { return tile_to_lonlat(z, x, y, extent, cx, cy); };
  std::size_t i = 0;
  while (i < cmds.size()) {
    // Each command integer holds its id in the low three bits and its repeat count above them: 9
    // is one move-to and 18 is two line-tos.
    const std::uint32_t id = cmds[i] & 7, count = cmds[i] >> 3;
    ++i;
    if (id == 1 || id == 2) {
      // Each repetition consumes an x delta and a y delta; a count larger than the values left
      // stops at the last full pair.
      for (std::uint32_t c = 0; c < count && i + 2 <= cmds.size(); ++c, i += 2) {
        cx = zigzag_step(cx, cmds[i]);
        cy = zigzag_step(cy, cmds[i + 1]);
        if (id == 2) {
          path.push_back(here());
        } else if (kind == 1) {
          out.push_back({TileGeom{TileGeom::Point{here()}}, layer});
        } else {
          // A move-to in a line or polygon ends the path so far and starts a new one.
          if (!path.empty()) flush(kind, path, rings, layer, out);
          path.push_back(here());
        }
      }
    } else if (id == 7) {
      if (kind == 3 && path.size() > 2) {
        // Closing repeats the first vertex unless the path already ends on it; paths of two or
        // fewer vertices are left for flush, which drops them.
        if (path.back() != path.front()) path.push_back(path.front());
        rings.push_back(std::move(path));
        path.clear();
      }
    } else {
      // Any other command id ends the feature, and what was decoded so far is still emitted.
      break;
    }
  }
  if (!path.empty()) flush(kind, path, rings, layer, out);
  // All rings of one feature form a single polygon feature, in decode order.
  if (kind == 3 && !rings.empty()) out.push_back({TileGeom{TileGeom::Polygon{std::move(rings)}}, layer});
}

void decode_layer(Bytes layer_bytes, std::uint32_t z, std::uint32_t x, std::uint32_t y, std::vector<TileFeature>& out) {
  std::string name;
  // Without field 5 the extent is 4096; zero becomes 1, so tile_to_lonlat never divides by zero.
  std::uint64_t extent = 4096;
  std::vector<Bytes> features;
  Message m(layer_bytes);
  while (auto f = m.next()) {
    if (f->number == 1 && f->wire == kLengthDelimited)
      name = lossy_utf8(f->data);
    else if (f->number == 2 && f->wire == kLengthDelimited)
      features.push_back(f->data);
    else if (f->number == 5 && f->wire == kVarint)
      extent = f->varint == 0 ? 1 : f->varint;
  }
  // Features are decoded only after the whole layer is read, so the name and extent apply even
  // when they follow the features.
  for (Bytes feature : features) decode_feature(feature, z, x, y, static_cast<double>(extent), name, out);
}

}  // namespace

std::vector<TileFeature> decode_mvt_tile(std::span<const std::uint8_t> bytes, std::uint32_t z, std::uint32_t x,
                                         std::uint32_t y) {
  std::vector<TileFeature> out;
  Message m(bytes);
  // Field 3 of a tile is a layer; every other field is skipped.
  while (auto f = m.next())
    if (f->number == 3 && f->wire == kLengthDelimited) decode_layer(f->data, z, x, y, out);
  return out;
}

void flush(std::uint32_t kind, std::vector<Position>& path, std::vector<Ring>& rings, const std::string& layer,
           std::vector<TileFeature>& out) {
  // A line needs two vertices and a ring three; shorter paths are dropped, and path is empty
  // afterwards either way.
  if (kind == 2 && path.size() > 1)
    out.push_back({TileGeom{TileGeom::Line{std::move(path)}}, layer});
  else if (kind == 3 && path.size() > 2)
    rings.push_back(std::move(path));
  path.clear();
}

std::uint32_t zoom_for_span(double lon_a, double lon_b, double width) {
  // Very small spans are floored at 1e-9 degrees so the division stays finite.
  const double span = std::fmax(std::fabs(lon_b - lon_a), 1e-9);
  // A 10-degree span at width 512 gives v = 36 and zoom floor(log2 36) = 5; the result is clamped
  // to 0..22.
  const double v = 360.0 / span * std::fmax(width, 1.0) / 512.0;
  const double zoom = std::floor(std::log2(std::fmax(v, 1.0)));
  return static_cast<std::uint32_t>(
      std::clamp(base::saturating_cast<std::int64_t>(zoom), std::int64_t{0}, std::int64_t{22}));
}

std::pair<std::uint32_t, std::uint32_t> lonlat_to_tile(std::uint32_t z, double lon, double lat) {
  // The exponent is capped so ldexp gets an int; n is the number of tiles per row.
  const double n = std::ldexp(1.0, static_cast<int>(std::min<std::uint32_t>(z, 1024)));
  const double top = std::fmax(n - 1.0, 0.0);
  // Latitude is clamped to the Web Mercator limit so tan and cos stay finite.
  const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
  const double tx = std::floor((lon + 180.0) / 360.0 * n);
  // At z = 1, lon 0 and lat 0 give tx = ty = 1.
  const double ty = std::floor((1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0 * n);
  auto fit = [top](double v) {
    // NaN maps to 0, and the index is clamped into 0..n-1.
    return base::saturating_cast<std::uint32_t>(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, top));
  };
  return {fit(tx), fit(ty)};
}

Position tile_to_lonlat(std::uint32_t z, std::uint32_t x, std::uint32_t y, double extent, double px, double py) {
  const double n = std::ldexp(1.0, static_cast<int>(std::min<std::uint32_t>(z, 1024)));
  // The inverse of lonlat_to_tile at fractional positions: z = 0, extent 4096 and px = py = 2048
  // give (0, 0).
  const double lon = (px / extent + x) / n * 360.0 - 180.0;
  const double lat =
      std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * (py / extent + y) / n))) * 180.0 / std::numbers::pi;
  return {lon, lat};
}

}  // namespace terrak_geo_core::vt
