/*
 * Draws a Scene's encoding into a buffer of premultiplied ARGB32 pixels with cairo, and writes
 * such buffers out as PNG. rasterize paints the base colour and uses needs_group to work out which
 * layers need an offscreen group. It then feeds every decoded item to a Painter, which turns
 * brushes into cairo sources, clips and composites layers, masks blurred rounded rects and shows
 * glyph runs. Images, blur masks and FreeType-backed faces are built on first use and kept in
 * RasterCaches. Each entry is stamped with a frame counter that rasterize advances once per call
 * and evicts by after drawing. Concentric radial and sweep gradients are computed per pixel into
 * an image instead of using cairo gradient patterns.
 */
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <new>
#include <tuple>
#include <unordered_map>

#include <fmt/format.h>

#include "scene2d/raster.hpp"

namespace scene2d {

// Outside the anonymous namespace: RasterCaches::Impl holds these.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// A cache entry: the surface, plus the frame number when it was last requested, which evict
// compares against kKeepFrames.
struct CachedSurface {
  SurfacePtr surface;
  std::uint64_t last_used = 0;
};

namespace {

// Masks beyond this many pixels (a blur radius far larger than any screen) are not made.
constexpr double kMaxMaskPixels = 16.0 * 1024 * 1024;
// Each side of a blur mask is limited to this many pixels, in addition to the total-pixel limit.
constexpr double kMaxMaskSide = 8192;
// Cache entries not used by this many consecutive frames are dropped.
constexpr std::uint64_t kKeepFrames = 120;

using BlurKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;

bool finite(double v) { return std::isfinite(v); }
bool finite(const Color& c) { return finite(c.r) && finite(c.g) && finite(c.b) && finite(c.a); }

// An affine is drawable only when every entry and its determinant are finite and the determinant
// is not near zero. Such a matrix has an inverse for pattern matrices.
bool usable(const Affine& a) {
  const double det = a.determinant();
  return finite(a.a) && finite(a.b) && finite(a.c) && finite(a.d) && finite(a.e) && finite(a.f) && finite(det) &&
         std::fabs(det) > 1e-12;
}

// The fields a through f map onto cairo's xx, yx, xy, yy, x0, y0.
cairo_matrix_t to_cairo(const Affine& a) { return {a.a, a.b, a.c, a.d, a.e, a.f}; }

// Maps NaN to 0 instead of passing it to std::clamp.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// Replays an encoded path into cairo's current path. Coordinates are floats stored as 32-bit
// words, consumed two per point in tag order. cx and cy track the current point because a
// quadratic needs its start point to be raised to a cubic.
void set_path(cairo_t* cr, const PathView& p) {
  cairo_new_path(cr);
  const auto tags = p.tags();
  const auto data = p.data();
  std::size_t k = 0;
  double cx = 0, cy = 0;
  auto f = [&](std::size_t i) { return static_cast<double>(std::bit_cast<float>(data[i])); };
  for (std::uint8_t t : tags) {
    switch (static_cast<PathTag>(t)) {
      case PathTag::Move:
        cx = f(k), cy = f(k + 1);
        cairo_move_to(cr, cx, cy);
        k += 2;
        break;
      case PathTag::Line:
        cx = f(k), cy = f(k + 1);
        cairo_line_to(cr, cx, cy);
        k += 2;
        break;
      case PathTag::Quad: {
        const double qx = f(k), qy = f(k + 1), x = f(k + 2), y = f(k + 3);
        // To turn a quadratic into a cubic, each cubic control lies two thirds of the way from one
        // end toward the quadratic control. Example: start (0,0), control (3,3) and end (6,0) give
        // controls (2,2) and (4,2).
        cairo_curve_to(cr, cx + 2.0 / 3 * (qx - cx), cy + 2.0 / 3 * (qy - cy), x + 2.0 / 3 * (qx - x),
                       y + 2.0 / 3 * (qy - y), x, y);
        cx = x, cy = y;
        k += 4;
        break;
      }
      case PathTag::Cubic:
        cairo_curve_to(cr, f(k), f(k + 1), f(k + 2), f(k + 3), f(k + 4), f(k + 5));
        cx = f(k + 4), cy = f(k + 5);
        k += 6;
        break;
      case PathTag::Close:
        cairo_close_path(cr);
        // After a close, cairo puts the current point at the subpath start, which a following
        // quadratic needs as its start.
        if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &cx, &cy);
        break;
      case PathTag::End: break;
    }
  }
}

cairo_extend_t to_cairo(Extend e) {
  switch (e) {
    case Extend::Repeat: return CAIRO_EXTEND_REPEAT;
    case Extend::Reflect: return CAIRO_EXTEND_REFLECT;
    case Extend::Pad: break;
  }
  return CAIRO_EXTEND_PAD;
}

// A non-normal mix selects a cairo blend operator and the compose part is ignored. The Porter-Duff
// compose is mapped only when the mix is Normal.
cairo_operator_t to_cairo(BlendMode b) {
  switch (b.mix) {
    case Mix::Normal: break;
    case Mix::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case Mix::Screen: return CAIRO_OPERATOR_SCREEN;
    case Mix::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case Mix::Darken: return CAIRO_OPERATOR_DARKEN;
    case Mix::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case Mix::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case Mix::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case Mix::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case Mix::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case Mix::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case Mix::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case Mix::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case Mix::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case Mix::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case Mix::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  switch (b.compose) {
    case Compose::Clear: return CAIRO_OPERATOR_CLEAR;
    case Compose::Copy: return CAIRO_OPERATOR_SOURCE;
    case Compose::Dest: return CAIRO_OPERATOR_DEST;
    case Compose::SrcOver: return CAIRO_OPERATOR_OVER;
    case Compose::DestOver: return CAIRO_OPERATOR_DEST_OVER;
    case Compose::SrcIn: return CAIRO_OPERATOR_IN;
    case Compose::DestIn: return CAIRO_OPERATOR_DEST_IN;
    case Compose::SrcOut: return CAIRO_OPERATOR_OUT;
    case Compose::DestOut: return CAIRO_OPERATOR_DEST_OUT;
    case Compose::SrcAtop: return CAIRO_OPERATOR_ATOP;
    case Compose::DestAtop: return CAIRO_OPERATOR_DEST_ATOP;
    case Compose::Xor: return CAIRO_OPERATOR_XOR;
    case Compose::Plus: return CAIRO_OPERATOR_ADD;
  }
  return CAIRO_OPERATOR_OVER;
}

// Straight or premultiplied RGBA8 into cairo's premultiplied native-endian ARGB32.
SurfacePtr image_surface(const Image& img) {
  // If cairo cannot create the surface, this returns null and the brush is skipped.
  SurfacePtr s(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(img.width()), static_cast<int>(img.height())));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The surface is flushed before its pixels are written directly and marked dirty afterwards, as
  // cairo requires for direct access to image data.
  cairo_surface_flush(s.get());
  unsigned char* base = cairo_image_surface_get_data(s.get());
  const int stride = cairo_image_surface_get_stride(s.get());
  const auto px = img.pixels();
  const bool straight = img.alpha_kind() == ImageAlpha::Straight;
  for (std::uint32_t y = 0; y < img.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y) * stride);
    for (std::uint32_t x = 0; x < img.width(); ++x) {
      const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * img.width() + x) * 4];
      std::uint32_t r = p[0], g = p[1], b = p[2];
      const std::uint32_t a = p[3];
      if (straight) {
        // Premultiplies with rounding. Example: 255 at alpha 128 gives (32640 + 127) / 255 = 128.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      } else {  // premultiplied input: a channel above alpha is malformed, keep it in range
        r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
      }
      // cairo's ARGB32 is a native-endian 32-bit word with alpha in the top byte, so writing whole
      // words needs no byte-order handling.
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(s.get());
  return s;
}

// The rounded rectangle's coverage blurred by a Gaussian of deviation `sigma`, as A8, with a
// margin of `pad` pixels on every side.
SurfacePtr blur_mask(double w, double h, double radius, double sigma, int pad) {
  // The mask is the rect's size rounded up, plus the margin on both sides. The rounded rect is
  // drawn with its origin at (pad, pad).
  const int mw = static_cast<int>(std::ceil(w)) + 2 * pad, mh = static_cast<int>(std::ceil(h)) + 2 * pad;
  SurfacePtr s(cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh));
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_t* cr = cairo_create(s.get());
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  const BezPath path = to_path(RoundedRect(Rect{double(pad), double(pad), pad + w, pad + h}, radius));
  Scene tmp;  // reuse the path walker through a one-path encoding
  // Only the path comes back out of the decoder. The fill rule, colour and brush given here are
  // not used.
  tmp.fill(Fill::NonZero, Affine::identity(), Color{}, std::nullopt, path);
  Decoder d(tmp.encoding());
  if (auto it = d.next()) set_path(cr, it->path);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s.get());
  // A sigma of 0 keeps the sharp coverage mask.
  if (sigma > 0) {
    unsigned char* data = cairo_image_surface_get_data(s.get());
    const int stride = cairo_image_surface_get_stride(s.get());
    // The kernel radius is ceil(3σ), at least 1, which matches the pad the caller chose. Example:
    // σ = 2 gives 13 taps.
    const int kr = std::max(1, static_cast<int>(std::ceil(3 * sigma)));
    std::vector<float> kernel(2 * kr + 1);
    float sum = 0;
    // Gaussian weights, normalised so they sum to 1 and a fully covered area stays near 255.
    for (int i = -kr; i <= kr; ++i) sum += kernel[i + kr] = std::exp(-0.5f * float(i * i) / float(sigma * sigma));
    for (float& k : kernel) k /= sum;
    // Two separable passes over float copies: a horizontal pass into tmpb, then a vertical pass
    // back into the A8 data, rounded and clamped.
    std::vector<float> buf(static_cast<std::size_t>(mw) * mh), tmpb(buf.size());
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) buf[std::size_t(y) * mw + x] = data[std::size_t(y) * stride + x];
    for (int y = 0; y < mh; ++y)  // horizontal
      for (int x = 0; x < mw; ++x) {
        float acc = 0;
        // Taps past the mask's edge are skipped, as if the outside were empty. The pad margin
        // gives the blur room to spread beyond the shape.
        const int lo = std::max(-kr, -x), hi = std::min(kr, mw - 1 - x);
        const float* row = &buf[std::size_t(y) * mw + x];
        for (int i = lo; i <= hi; ++i) acc += kernel[i + kr] * row[i];
        tmpb[std::size_t(y) * mw + x] = acc;
      }
    for (int y = 0; y < mh; ++y)  // vertical
      for (int x = 0; x < mw; ++x) {
        float acc = 0;
        const int lo = std::max(-kr, -y), hi = std::min(kr, mh - 1 - y);
        for (int i = lo; i <= hi; ++i) acc += kernel[i + kr] * tmpb[std::size_t(y + i) * mw + x];
        data[std::size_t(y) * stride + x] = static_cast<unsigned char>(std::clamp(acc + 0.5f, 0.0f, 255.0f));
      }
    cairo_surface_mark_dirty(s.get());
  }
  return s;
}

// Only the address of this key is used, as the user-data key.
const cairo_user_data_key_t kLargeBufferKey{};

// An ARGB32 image over memory of base's large buffers (cairo's own would be a fresh mapping, page
// by page, in every frame that draws it); the surface frees it. Null when it cannot be made.
SurfacePtr large_image(int w, int h) {
  // The stride comes from cairo for this width, so rows meet cairo's alignment. A zero or negative
  // size gives no surface.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  if (stride <= 0 || h <= 0) return nullptr;
  base::LargeVector<unsigned char>* pixels = nullptr;
  try {
    // A failed allocation of a large gradient area returns null instead of throwing through the
    // Painter.
    pixels = new base::LargeVector<unsigned char>(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    return nullptr;  // the object is skipped, as one cairo cannot make
  }
  SurfacePtr s(cairo_image_surface_create_for_data(pixels->data(), CAIRO_FORMAT_ARGB32, w, h, stride));
  const auto release = [](void* p) { delete static_cast<base::LargeVector<unsigned char>*>(p); };
  // On success, the buffer belongs to the surface's user data, and release frees it when cairo
  // destroys the surface. On either failure it is freed here.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(s.get(), &kLargeBufferKey, pixels, release) != CAIRO_STATUS_SUCCESS) {
    release(pixels);
    return nullptr;
  }
  return s;
}

// pixman solves the general two-circle gradient per pixel in double precision, which costs about
// 20 ns a pixel (9 ms for a 760 px disc). Concentric gradients, the common case, are a distance
// and a table lookup: drawn here into an image over the object's device bounds.
// A gradient whose parameter t is computed per pixel from the brush-space point, as an image
// over the device box (x0, y0)–(x1, y1).
template <class T>
cairo_pattern_t* ramp_image(const DecodedBrush& b, const Affine& inverse, int x0, int y0, int x1, int y1, T param) {
  // A 1024-entry table of premultiplied ARGB32 colours over t in [0, 1], so each pixel costs one
  // lookup.
  constexpr int kRamp = 1024;
  std::uint32_t ramp[kRamp];
  const auto stops = b.stops;
  for (int i = 0; i < kRamp; ++i) {
    const double u = double(i) / (kRamp - 1);
    Color c{0, 0, 0, 0};
    if (!stops.empty()) {
      std::size_t k = 0;
      while (k + 1 < stops.size() && stops[k + 1].offset <= u) ++k;
      if (u <= stops.front().offset) {
        c = stops.front().color;
      } else if (k + 1 >= stops.size()) {
        c = stops[k].color;
      } else {
        const double span = stops[k + 1].offset - stops[k].offset;
        // Stops at equal offsets give a zero span and f = 1, a hard step to the later colour.
        // Example: red at 0 and blue at 1 with u = 0.25 gives 75% red and 25% blue.
        const double f = span > 0 ? (u - stops[k].offset) / span : 1.0;
        const Color &a = stops[k].color, &z = stops[k + 1].color;
        c = {float(a.r + (z.r - a.r) * f), float(a.g + (z.g - a.g) * f), float(a.b + (z.b - a.b) * f),
             float(a.a + (z.a - a.a) * f)};
      }
    }
    const double al = clamp01(c.a);
    // Each channel is premultiplied by the clamped alpha and rounded to the nearest byte.
    const auto ch = [&](double v) { return static_cast<std::uint32_t>(clamp01(v) * al * 255.0 + 0.5); };
    ramp[i] = static_cast<std::uint32_t>(al * 255.0 + 0.5) << 24 | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
  }
  SurfacePtr img = large_image(x1 - x0, y1 - y0);
  if (!img) return nullptr;
  cairo_surface_flush(img.get());
  unsigned char* data = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y - y0) * stride);
    // Each pixel centre is mapped back through the brush inverse and taken relative to p0, so
    // param sees the gradient's centre at the origin.
    const double py = y + 0.5;
    for (int x = x0; x < x1; ++x) {
      const double px = x + 0.5;
      const double bx = inverse.a * px + inverse.c * py + inverse.e - b.p0.x;
      const double by = inverse.b * px + inverse.d * py + inverse.f - b.p0.y;
      double t = param(bx, by);
      // A NaN or infinite t falls to 0 before the extend mode applies.
      if (!std::isfinite(t)) t = 0;
      switch (b.extend) {
        case Extend::Pad: t = std::clamp(t, 0.0, 1.0); break;
        case Extend::Repeat: t -= std::floor(t); break;
        // Reflect folds t into [0, 1] with a period of 2. Example: t = 1.3 gives |1.3 − 2| = 0.7.
        case Extend::Reflect: t = std::fabs(t - 2 * std::floor(t / 2 + 0.5)); break;
      }
      // After the extend step t lies in [0, 1], so the rounded index stays within 0 to 1023.
      row[x - x0] = ramp[static_cast<int>(t * (kRamp - 1) + 0.5)];
    }
  }
  cairo_surface_mark_dirty(img.get());
  cairo_pattern_t* pat = cairo_pattern_create_for_surface(img.get());
  cairo_matrix_t m;
  // The image starts at device (x0, y0), so the pattern is shifted back by that amount. It is set
  // while cairo's matrix is identity, which ties it to device pixels.
  cairo_matrix_init_translate(&m, -x0, -y0);
  cairo_pattern_set_matrix(pat, &m);
  cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);  // pixel-aligned: nothing to filter
  return pat;
}

// t is the distance from the centre, scaled between the two radii. Example: r0 = 10, r1 = 50 and
// distance 30 give 0.5. set_brush only comes here when r1 > r0.
cairo_pattern_t* concentric_radial(const DecodedBrush& b, const Affine& inverse, int x0, int y0, int x1, int y1) {
  const double span = b.r1 - b.r0;
  return ramp_image(b, inverse, x0, y0, x1, y1,
                    [&](double bx, double by) { return (std::sqrt(bx * bx + by * by) - b.r0) / span; });
}

// Angles grow clockwise in y-down space; the parameter runs from the start to the end angle.
cairo_pattern_t* sweep(const DecodedBrush& b, const Affine& inverse, int x0, int y0, int x1, int y1) {
  constexpr double kTau = 6.283185307179586;
  // For sweep brushes, r0 and r1 carry the start and end angles in radians.
  const double a0 = b.r0, span = b.r1 - b.r0;
  return ramp_image(b, inverse, x0, y0, x1, y1, [&](double bx, double by) {
    double a = std::atan2(by, bx) - a0;
    a -= std::floor(a / kTau) * kTau;  // 0 ≤ a < 2π past the start angle
    // Example: start 0, end π, and a point straight below the centre (angle π/2) gives 0.5.
    return a / span;
  });
}

// Keys compare float bit patterns, so doubles that round to the same float share one mask.
std::uint32_t bits(double v) { return std::bit_cast<std::uint32_t>(static_cast<float>(v)); }

}  // namespace

struct FontFaceDeleter {
  void operator()(cairo_font_face_t* f) const { cairo_font_face_destroy(f); }
};
using FontFacePtr = std::unique_ptr<cairo_font_face_t, FontFaceDeleter>;

// The FreeType face behind a cairo face: freed with the cairo face, keeping the font bytes alive.
struct FtFaceHolder {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  // A copy of the font keeps its bytes alive, because FreeType reads a memory face directly from
  // that buffer.
  Font font;
  // The face is released before the library that created it.
  ~FtFaceHolder() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

const cairo_user_data_key_t kFtFaceKey{};

// A cairo face for one font identity and variation position; null when FreeType refuses the data.
FontFacePtr make_font_face(const Font& font, std::span<const std::int16_t> coords) {
  // Each face gets its own FreeType library instance, owned by the holder. Every early return
  // frees both through the unique_ptr.
  auto holder = std::make_unique<FtFaceHolder>();
  holder->font = font;
  if (FT_Init_FreeType(&holder->library) != 0) return nullptr;
  const auto data = font.data();
  if (FT_New_Memory_Face(holder->library, data.data(), static_cast<FT_Long>(data.size()),
                         static_cast<FT_Long>(font.face_index()), &holder->face) != 0)
    return nullptr;
  if (!coords.empty() && FT_HAS_MULTIPLE_MASTERS(holder->face)) {
    std::vector<FT_Fixed> blend(coords.begin(), coords.end());
    // Example: 1.0 is 0x4000 in F2Dot14 and 0x10000 in 16.16.
    for (FT_Fixed& v : blend) v *= 4;  // F2Dot14 to 16.16
    FT_Set_Var_Blend_Coordinates(holder->face, static_cast<FT_UInt>(blend.size()), blend.data());
  }
  // Colour glyphs (emoji bitmaps) come out in colour.
  FontFacePtr face(cairo_ft_font_face_create_for_ft_face(holder->face, FT_LOAD_COLOR));
  if (cairo_font_face_status(face.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  // Once the holder is attached, cairo deletes it when the face is destroyed. This ties the
  // library, the FreeType face and the font bytes to the cairo face's lifetime.
  if (cairo_font_face_set_user_data(face.get(), &kFtFaceKey, holder.get(),
                                    [](void* p) { delete static_cast<FtFaceHolder*>(p); }) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  holder.release();  // NOLINT(bugprone-unused-return-value): the face's user data owns it now
  return face;
}

struct CachedFont {
  FontFacePtr face;
  std::uint64_t last_used = 0;
};

struct RasterCaches::Impl {
  // Keyed by font id, face index and the exact variation coordinates, so each variation position
  // gets its own face.
  std::map<std::tuple<std::uint64_t, std::uint32_t, std::vector<std::int16_t>>, CachedFont> fonts;
  std::unordered_map<std::uint64_t, CachedSurface> images;
  std::map<BlurKey, CachedSurface> blurs;
  // rasterize raises this once per call, and entries record it whenever they are used.
  std::uint64_t frame = 0;

  // Images are keyed by id alone, so pixels changed under an existing id keep showing the cached
  // surface until it is evicted.
  cairo_surface_t* image(const Image& img) {
    auto it = images.find(img.id());
    if (it == images.end()) {
      SurfacePtr s = image_surface(img);
      if (!s) return nullptr;
      it = images.emplace(img.id(), CachedSurface{std::move(s), frame}).first;
    }
    it->second.last_used = frame;
    return it->second.surface.get();
  }
  // pad is not part of the key; the caller derives it from sigma.
  cairo_surface_t* blur(double w, double h, double r, double sigma, int pad) {
    const BlurKey key{bits(w), bits(h), bits(r), bits(sigma)};
    auto it = blurs.find(key);
    if (it == blurs.end()) {
      SurfacePtr s = blur_mask(w, h, r, sigma, pad);
      if (!s) return nullptr;
      it = blurs.emplace(key, CachedSurface{std::move(s), frame}).first;
    }
    it->second.last_used = frame;
    return it->second.surface.get();
  }
  cairo_font_face_t* font(const Font& f, std::span<const std::int16_t> coords) {
    auto key = std::make_tuple(f.data_id(), f.face_index(), std::vector<std::int16_t>(coords.begin(), coords.end()));
    auto it = fonts.find(key);
    // A null face from make_font_face is cached too, so a font FreeType refuses is not parsed
    // again on every run until it is evicted.
    if (it == fonts.end()) it = fonts.emplace(std::move(key), CachedFont{make_font_face(f, coords), frame}).first;
    it->second.last_used = frame;
    return it->second.face.get();
  }
  void evict() {
    // The subtraction cannot wrap because last_used never exceeds frame. Entries unused for more
    // than 120 frames are dropped.
    std::erase_if(fonts, [&](const auto& kv) { return frame - kv.second.last_used > kKeepFrames; });
    std::erase_if(images, [&](const auto& kv) { return frame - kv.second.last_used > kKeepFrames; });
    std::erase_if(blurs, [&](const auto& kv) { return frame - kv.second.last_used > kKeepFrames; });
  }
};

RasterCaches::RasterCaches() : impl_(std::make_unique<Impl>()) {}
RasterCaches::~RasterCaches() = default;
RasterCaches::RasterCaches(RasterCaches&&) noexcept = default;
RasterCaches& RasterCaches::operator=(RasterCaches&&) noexcept = default;
std::size_t RasterCaches::image_count() const { return impl_->images.size(); }
std::size_t RasterCaches::blur_mask_count() const { return impl_->blurs.size(); }
std::size_t RasterCaches::font_count() const { return impl_->fonts.size(); }
// Drops every cached entry; the frame counter keeps its value.
void RasterCaches::clear() {
  impl_->fonts.clear();
  impl_->images.clear();
  impl_->blurs.clear();
}

namespace {

class Painter {
 public:
  // `grouped[k]` tells whether the k-th layer needs a group of its own (see needs_group).
  Painter(cairo_surface_t* surface, RasterCaches::Impl& caches, std::vector<bool> grouped, const Encoding& enc)
      : surface_(surface), caches_(caches), enc_(enc), grouped_(std::move(grouped)) {
    cr_ = cairo_create(surface_);
  }
  // Open layers are composited or restored before the context is destroyed, so an encoding with
  // missing EndLayers still keeps what it drew.
  ~Painter() {
    while (!layers_.empty()) end_layer();
    cairo_destroy(cr_);
  }

  void draw(const DrawItem& it) {
    switch (it.tag) {
      case DrawTag::Path: path(it); break;
      case DrawTag::BeginLayer: begin_layer(it); break;
      case DrawTag::EndLayer: end_layer(); break;
      case DrawTag::BlurredRoundedRect: blurred(it); break;
      case DrawTag::GlyphRun: glyph_run(it); break;
    }
    // Nothing above should leave cairo in an error state; if it ever does, a fresh context on
    // the same pixels keeps the rest of the frame (open layers are lost with the old one).
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
      cairo_destroy(cr_);
      cr_ = cairo_create(surface_);
      layers_.clear();
    }
  }

 private:
  // One entry for every open BeginLayer, popped by end_layer. discard drops the group, op and
  // alpha composite it, and luminance turns it into a mask.
  struct Layer {
    bool discard;
    cairo_operator_t op;
    double alpha;
    bool luminance;
    bool direct;  // drawn straight into the enclosing surface under the clip, without a group
  };

  // Sets the source for a brush whose geometry is in brush space; false when it cannot be drawn.
  bool set_brush(const DecodedBrush& b, const DrawItem* item = nullptr) {
    // cairo locks a source pattern to the matrix in effect at cairo_set_source. Starting from
    // identity makes the brush transform map brush space straight to device pixels, independent of
    // the item transform set later.
    cairo_identity_matrix(cr_);
    // A concentric radial (one centre, r1 > r0) with an item to bound it goes to the per-pixel
    // image. Other radials use cairo's two-circle pattern.
    if (item && b.kind == BrushKind::Radial && b.p0 == b.p1 && finite(b.p0.x) && finite(b.p0.y) && finite(b.r0) &&
        finite(b.r1) && b.r0 >= 0 && b.r1 > b.r0 && usable(b.transform))
      return per_pixel(b, *item, concentric_radial);
    // Sweep has no cairo pattern, so it draws nothing without an item, with equal angles or with
    // an unusable transform.
    if (b.kind == BrushKind::Sweep) {
      if (!item || !finite(b.p0.x) || !finite(b.p0.y) || !finite(b.r0) || !finite(b.r1) || !(b.r1 != b.r0) ||
          !usable(b.transform))
        return false;
      return per_pixel(b, *item, sweep);
    }
    if (b.kind == BrushKind::Solid) {
      if (!finite(b.color)) return false;
      cairo_set_source_rgba(cr_, clamp01(b.color.r), clamp01(b.color.g), clamp01(b.color.b), clamp01(b.color.a));
      return true;
    }
    if (!usable(b.transform)) return false;
    cairo_pattern_t* pat = nullptr;
    if (b.kind == BrushKind::Image) {
      // The image extends with x_extend on both axes, because a cairo pattern takes a single
      // extend mode.
      if (!b.image || b.image->width() == 0 || b.image->height() == 0 || !finite(b.image_alpha)) return false;
      cairo_surface_t* s = caches_.image(*b.image);
      if (!s) return false;
      pat = cairo_pattern_create_for_surface(s);
      cairo_pattern_set_extend(pat, to_cairo(b.x_extend));
      cairo_pattern_set_filter(pat, b.quality == ImageQuality::Low    ? CAIRO_FILTER_NEAREST
                                    : b.quality == ImageQuality::High ? CAIRO_FILTER_BEST
                                                                      : CAIRO_FILTER_GOOD);
    } else {
      if (!finite(b.p0.x) || !finite(b.p0.y) || !finite(b.p1.x) || !finite(b.p1.y) || !finite(b.r0) || !finite(b.r1) ||
          b.r0 < 0 || b.r1 < 0)
        return false;
      pat = b.kind == BrushKind::Linear ? cairo_pattern_create_linear(b.p0.x, b.p0.y, b.p1.x, b.p1.y)
                                        : cairo_pattern_create_radial(b.p0.x, b.p0.y, b.r0, b.p1.x, b.p1.y, b.r1);
      for (const ColorStop& s : b.stops) {
        if (!finite(s.offset) || !finite(s.color)) continue;
        cairo_pattern_add_color_stop_rgba(pat, clamp01(s.offset), clamp01(s.color.r), clamp01(s.color.g),
                                          clamp01(s.color.b), clamp01(s.color.a));
      }
      cairo_pattern_set_extend(pat, to_cairo(b.extend));
    }
    cairo_matrix_t m = to_cairo(b.transform);
    cairo_matrix_invert(&m);  // cairo's pattern matrix maps user space into pattern space
    cairo_pattern_set_matrix(pat, &m);
    // The pattern is released once cairo_set_source has taken its own reference.
    const bool ok = cairo_pattern_status(pat) == CAIRO_STATUS_SUCCESS;
    if (ok) cairo_set_source(cr_, pat);
    cairo_pattern_destroy(pat);
    return ok;
  }

  // The concentric radial gradient as an image over the item's device bounds (clipped to the
  // target), set as the source.
  template <class Make>
  bool per_pixel(const DecodedBrush& b, const DrawItem& it, Make make) {
    // The device box bounds every encoded point, control points included. Since a Bézier stays
    // within its control polygon, the box covers the whole shape.
    const auto data = it.path.data();
    const Affine& m = it.transform;
    double lx = 1e300, ly = 1e300, hx = -1e300, hy = -1e300;
    for (std::size_t k = 0; k + 1 < data.size(); k += 2) {
      const Point p = m * Point{std::bit_cast<float>(data[k]), std::bit_cast<float>(data[k + 1])};
      lx = std::min(lx, p.x), ly = std::min(ly, p.y), hx = std::max(hx, p.x), hy = std::max(hy, p.y);
    }
    // Two pixels of slack, plus for strokes the line width scaled by the transform's larger axis
    // and, for miter joins, by the miter limit. Example: width 4, scale 2 and miter limit 3 give a
    // pad of 26.
    double pad = 2;
    if (it.is_stroke)
      pad += it.line_width * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d)) *
             std::max(1.0, it.join == Join::Miter ? it.miter_limit : 1.0);
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);  // device space: the matrix is identity here
    const int x0 = static_cast<int>(std::floor(std::max(lx - pad, cx0)));
    const int y0 = static_cast<int>(std::floor(std::max(ly - pad, cy0)));
    const int x1 = static_cast<int>(std::ceil(std::min(hx + pad, cx1)));
    const int y1 = static_cast<int>(std::ceil(std::min(hy + pad, cy1)));
    if (x1 <= x0 || y1 <= y0) return false;  // nothing of it is visible
    cairo_matrix_t inv = to_cairo(b.transform);
    if (cairo_matrix_invert(&inv) != CAIRO_STATUS_SUCCESS) return false;
    // The Affine is rebuilt from the inverted cairo matrix in the same a..f order as to_cairo.
    cairo_pattern_t* pat = make(b, Affine{inv.xx, inv.yx, inv.xy, inv.yy, inv.x0, inv.y0}, x0, y0, x1, y1);
    if (!pat) return false;
    const bool ok = cairo_pattern_status(pat) == CAIRO_STATUS_SUCCESS;
    if (ok) cairo_set_source(cr_, pat);
    cairo_pattern_destroy(pat);
    return ok;
  }

  void glyph_run(const DrawItem& it) {
    const Resources& res = enc_.resources;
    // Any index outside the resource tables, or an empty glyph span, skips the whole run.
    if (it.glyph_run >= res.glyph_runs.size()) return;
    const GlyphRun& run = res.glyph_runs[it.glyph_run];
    if (run.font_index >= res.fonts.size() || run.glyphs_end > res.glyphs.size() ||
        run.glyphs_begin >= run.glyphs_end || run.coords_end > res.normalized_coords.size() ||
        run.coords_begin > run.coords_end)
      return;
    const Affine xf = run.transform.to_affine();
    if (!usable(xf) || !finite(run.font_size) || run.font_size <= 0) return;
    // The font matrix sets the em size, followed by the per-glyph transform when there is one. The
    // run transform becomes cairo's user space.
    Affine font_m = Affine::scale(run.font_size);
    if (run.glyph_transform) font_m = font_m * run.glyph_transform->to_affine();
    if (!usable(font_m)) return;
    cairo_font_face_t* face =
        caches_.font(res.fonts[run.font_index], std::span<const std::int16_t>(res.normalized_coords)
                                                    .subspan(run.coords_begin, run.coords_end - run.coords_begin));
    if (!face) return;
    glyphs_.clear();
    for (std::uint32_t g = run.glyphs_begin; g < run.glyphs_end; ++g) {
      const Glyph& gl = res.glyphs[g];
      // Glyphs at non-finite positions are dropped, and the rest are still drawn.
      if (!finite(gl.x) || !finite(gl.y)) continue;
      glyphs_.push_back(cairo_glyph_t{gl.id, gl.x, gl.y});
    }
    cairo_save(cr_);
    // Without an item, the concentric fast path is skipped and sweep brushes draw nothing.
    if (!set_brush(it.brush, nullptr)) {
      cairo_restore(cr_);
      return;
    }
    const cairo_matrix_t m = to_cairo(xf);
    cairo_set_matrix(cr_, &m);
    cairo_set_font_face(cr_, face);
    const cairo_matrix_t fm = to_cairo(font_m);
    cairo_set_font_matrix(cr_, &fm);
    cairo_font_options_t* opts = cairo_font_options_create();
    // Slight hinting is used only when the run asks for it. Metric hinting is off, so the given
    // glyph positions are not rounded.
    cairo_font_options_set_hint_style(opts, run.hint ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr_, opts);
    cairo_font_options_destroy(opts);
    // A stroke style outlines the glyph path at the stroke width in the run's user space. Any
    // other style fills the glyphs.
    if (const Stroke* st = std::get_if<Stroke>(&run.style)) {
      if (finite(st->width) && st->width > 0) {
        cairo_new_path(cr_);
        cairo_glyph_path(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
        cairo_set_line_width(cr_, st->width);
        cairo_stroke(cr_);
      }
    } else {
      cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    }
    cairo_restore(cr_);
  }

  void path(const DrawItem& it) {
    // Items with an unusable transform or non-finite coordinates are skipped before any cairo
    // state changes.
    if (!usable(it.transform) || !it.path.all_finite()) return;
    if (it.is_stroke) {
      if (!finite(it.line_width) || it.line_width <= 0 || !finite(it.miter_limit) || !finite(it.dash_offset)) return;
      double total = 0;
      for (double d : it.dashes) {
        if (!finite(d) || d < 0) return;
        total += d;
      }
      if (!it.dashes.empty() && !(total > 0)) return;  // all-zero dashes draw nothing
    }
    // An image brush below full alpha is filled into a group, which is then painted back at
    // image_alpha.
    const bool fade = it.brush.kind == BrushKind::Image && it.brush.image_alpha < 1;
    cairo_save(cr_);
    if (!set_brush(it.brush, &it)) {
      cairo_restore(cr_);
      return;
    }
    if (fade) cairo_push_group_with_content(cr_, CAIRO_CONTENT_COLOR_ALPHA), set_brush(it.brush, &it);
    const cairo_matrix_t m = to_cairo(it.transform);
    cairo_set_matrix(cr_, &m);
    set_path(cr_, it.path);
    if (it.is_stroke) {
      cairo_set_line_width(cr_, it.line_width);
      cairo_set_line_join(cr_, it.join == Join::Bevel   ? CAIRO_LINE_JOIN_BEVEL
                               : it.join == Join::Round ? CAIRO_LINE_JOIN_ROUND
                                                        : CAIRO_LINE_JOIN_MITER);
      // cairo has one cap for both ends; the start cap is used.
      cairo_set_line_cap(cr_, it.start_cap == Cap::Square  ? CAIRO_LINE_CAP_SQUARE
                              : it.start_cap == Cap::Round ? CAIRO_LINE_CAP_ROUND
                                                           : CAIRO_LINE_CAP_BUTT);
      // Miter limits below 1 are raised to 1.
      cairo_set_miter_limit(cr_, std::max(1.0, it.miter_limit));
      if (!it.dashes.empty()) cairo_set_dash(cr_, it.dashes.data(), static_cast<int>(it.dashes.size()), it.dash_offset);
      cairo_stroke(cr_);
    } else {
      cairo_set_fill_rule(cr_, it.fill == Fill::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr_);
    }
    if (fade) {
      cairo_pop_group_to_source(cr_);
      // Identity is restored before painting the group, which sits in device space.
      cairo_identity_matrix(cr_);
      cairo_paint_with_alpha(cr_, clamp01(it.brush.image_alpha));
    }
    cairo_restore(cr_);
  }

  void begin_layer(const DrawItem& it) {
    // end_layer's restore undoes this save, which also removes the clip.
    cairo_save(cr_);
    const bool ok = usable(it.transform) && it.path.all_finite() && finite(it.alpha);
    if (ok) {
      const cairo_matrix_t m = to_cairo(it.transform);
      cairo_set_matrix(cr_, &m);
      set_path(cr_, it.path);
      cairo_set_fill_rule(cr_, it.clip_fill == Fill::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr_);
      // The matrix is reset after clipping, so the group and the items inside the layer start from
      // device space.
      cairo_identity_matrix(cr_);
    }
    // Layers are counted in the same decode order needs_group used, so ordinal indexes its result.
    const std::size_t ordinal = next_layer_++;
    // A plain layer pushes only the clip. A layer past the end of the precomputed list falls
    // through to a group.
    if (ok && ordinal < grouped_.size() && !grouped_[ordinal]) {
      layers_.push_back({false, CAIRO_OPERATOR_OVER, 1.0, false, true});
      return;
    }
    // A layer that cannot be drawn still takes its group, so that its pop pairs up; the group
    // is then dropped with everything drawn into it.
    cairo_push_group_with_content(cr_, CAIRO_CONTENT_COLOR_ALPHA);
    // end_layer composites the group's content using the blend operator and the clamped alpha.
    layers_.push_back({!ok, to_cairo(it.blend), clamp01(it.alpha), it.luminance_mask, false});
  }

  void end_layer() {
    if (layers_.empty()) return;
    const Layer l = layers_.back();
    layers_.pop_back();
    // A direct layer only has its clip to pop.
    if (l.direct) {
      cairo_restore(cr_);
      return;
    }
    cairo_pattern_t* group = cairo_pop_group(cr_);
    // A discarded group is popped and dropped without painting.
    if (!l.discard && l.luminance) {
      luminance_mask(group, l.alpha);
    } else if (!l.discard) {
      cairo_set_source(cr_, group);
      cairo_set_operator(cr_, l.op);
      cairo_paint_with_alpha(cr_, l.alpha);
    }
    cairo_pattern_destroy(group);
    // Pairs with the save in begin_layer.
    cairo_restore(cr_);
  }

  // Keeps what lies below in the enclosing group in proportion to the mask's luminance.
  void luminance_mask(cairo_pattern_t* group, double alpha) {
    cairo_surface_t* src = nullptr;
    // A group pattern without a surface masks nothing.
    if (cairo_pattern_get_surface(group, &src) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_flush(src);
    // The group is mapped to an image so its pixels can be read, and it is unmapped at the end
    // whether or not the mask was built.
    cairo_surface_t* img = cairo_surface_map_to_image(src, nullptr);
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    SurfacePtr a8(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
    if (cairo_surface_status(a8.get()) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_format(img) == CAIRO_FORMAT_ARGB32) {
      const unsigned char* in = cairo_image_surface_get_data(img);
      unsigned char* out = cairo_image_surface_get_data(a8.get());
      const int in_stride = cairo_image_surface_get_stride(img), out_stride = cairo_image_surface_get_stride(a8.get());
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(in + static_cast<std::size_t>(y) * in_stride);
        for (int x = 0; x < w; ++x) {
          // Premultiplied channels: their luminance is already scaled by the mask's alpha.
          const std::uint32_t p = row[x];
          // The luma weights sum to 1. Example: opaque white gives 255, and with a layer alpha of
          // 0.5 it gives 128.
          const double lum = 0.2126 * (p >> 16 & 0xff) + 0.7152 * (p >> 8 & 0xff) + 0.0722 * (p & 0xff);
          out[static_cast<std::size_t>(y) * out_stride + x] =
              static_cast<unsigned char>(std::clamp(lum * alpha + 0.5, 0.0, 255.0));
        }
      }
      cairo_surface_mark_dirty(a8.get());
      double dx = 0, dy = 0;
      cairo_surface_get_device_offset(src, &dx, &dy);
      // The mask takes the group's device offset so its pixels line up with where the group sat on
      // the target.
      cairo_surface_set_device_offset(a8.get(), dx, dy);
      cairo_save(cr_);
      cairo_identity_matrix(cr_);
      cairo_set_source_rgba(cr_, 0, 0, 0, 1);
      // DEST_IN keeps the destination, which is the enclosing layer's contents, scaled by the
      // mask's coverage. The source colour is not used.
      cairo_set_operator(cr_, CAIRO_OPERATOR_DEST_IN);
      cairo_mask_surface(cr_, a8.get(), 0, 0);
      cairo_restore(cr_);
    }
    cairo_surface_unmap_image(src, img);
  }

  void blurred(const DrawItem& it) {
    const Rect& r = it.rect;
    if (!usable(it.transform) || !finite(it.color) || !finite(r.x0) || !finite(r.y0) || !finite(r.x1) ||
        !finite(r.y1) || !finite(it.radius) || !finite(it.std_dev) || it.std_dev < 0)
      return;
    const double w = r.width(), h = r.height();
    if (!(w > 0) || !(h > 0)) return;
    // The margin is ceil(3σ). Example: σ = 2 on a 100 × 50 rect gives a pad of 6 and a 112 × 62
    // mask.
    const double padf = std::ceil(3 * it.std_dev);
    const double mw = std::ceil(w) + 2 * padf, mh = std::ceil(h) + 2 * padf;
    if (mw > kMaxMaskSide || mh > kMaxMaskSide || mw * mh > kMaxMaskPixels) return;
    const int pad = static_cast<int>(padf);
    // Negative radii are treated as square corners.
    cairo_surface_t* mask = caches_.blur(w, h, std::max(0.0, it.radius), it.std_dev, pad);
    if (!mask) return;
    cairo_save(cr_);
    const cairo_matrix_t m = to_cairo(it.transform);
    cairo_set_matrix(cr_, &m);
    cairo_set_source_rgba(cr_, clamp01(it.color.r), clamp01(it.color.g), clamp01(it.color.b), clamp01(it.color.a));
    // The rect was drawn into the mask at (pad, pad), so offsetting by −pad puts it over the
    // item's rect in item space.
    cairo_mask_surface(cr_, mask, r.x0 - pad, r.y0 - pad);
    cairo_restore(cr_);
  }

  cairo_surface_t* surface_;
  RasterCaches::Impl& caches_;
  const Encoding& enc_;
  // Scratch buffer refilled by each glyph run.
  std::vector<cairo_glyph_t> glyphs_;
  // Replaced by a fresh context whenever cairo enters an error state (see draw).
  cairo_t* cr_;
  std::vector<Layer> layers_;
  std::vector<bool> grouped_;
  // Number of BeginLayer items seen so far, used as an index into grouped_.
  std::size_t next_layer_ = 0;
};

}  // namespace

// A plain layer (normal mix, source-over, alpha 1, not a mask) whose layers inside are all plain
// too gives the same pixels drawn straight under its clip as through a group: source-over is
// associative. Only layers that are not plain, and the layers they composite into, need the group
// (and its allocation and clearing); in a frame of many clipped cards most layers need none.
static std::vector<bool> needs_group(const Encoding& e) {
  // Holds one entry per BeginLayer in decode order. open is a stack of the indices of layers not
  // yet ended.
  std::vector<bool> grouped;
  std::vector<std::size_t> open;
  Decoder d(e);
  while (auto it = d.next()) {
    if (it->tag == DrawTag::EndLayer) {
      // Unmatched EndLayers are ignored.
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (it->tag != DrawTag::BeginLayer) continue;
    const bool breaks_over =
        it->blend.mix != Mix::Normal || it->blend.compose != Compose::SrcOver || it->luminance_mask;
    // An alpha below 1 (or NaN) needs a group of its own but does not force one on the parent.
    // Example: a plain layer holding a multiply layer marks both, while a plain layer holding a
    // half-alpha layer marks only the inner one.
    grouped.push_back(breaks_over || !(it->alpha >= 1));
    // It composites onto what its enclosing layer holds, so that one must be a group; a plain
    // group then composites over its own parent like anything else.
    if (breaks_over && !open.empty()) grouped[open.back()] = true;
    open.push_back(grouped.size() - 1);
  }
  return grouped;
}

void rasterize(const Scene& scene, RasterTarget& target, Color base, RasterCaches& caches) {
  const std::size_t need = static_cast<std::size_t>(target.width) * target.height;
  // A buffer of the wrong size is replaced by zeros, and a target of zero area draws nothing.
  if (target.pixels.size() != need) target.pixels.assign(need, 0);
  if (need == 0) return;
  // Rows are packed at width × 4 bytes, which is cairo's stride for ARGB32.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(target.pixels.data()), CAIRO_FORMAT_ARGB32, static_cast<int>(target.width),
      static_cast<int>(target.height), static_cast<int>(target.width * 4));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return;
  }
  RasterCaches::Impl& c = *caches.impl_;
  // The counter is advanced before drawing, so entries used in this frame carry its number, and
  // eviction afterwards compares against it.
  ++c.frame;
  {
    cairo_t* cr = cairo_create(surface);
    // SOURCE replaces every pixel, alpha included, with the base colour. A non-finite base becomes
    // opaque black.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    const Color b = finite(base) ? base : Color{0, 0, 0, 1};
    cairo_set_source_rgba(cr, clamp01(b.r), clamp01(b.g), clamp01(b.b), clamp01(b.a));
    cairo_paint(cr);
    cairo_destroy(cr);
    // needs_group decodes the whole encoding before the Painter's pass, and both passes see the
    // items in the same order.
    Painter p(surface, c, needs_group(scene.encoding()), scene.encoding());
    Decoder d(scene.encoding());
    while (auto it = d.next()) p.draw(*it);
  }
  // The Painter's scope has ended by here, so its layers are closed and its context destroyed
  // before the surface is flushed and released.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  c.evict();
}

void rasterize(const Scene& scene, RasterTarget& target, Color base) {
  // Uses a fresh cache for this one call, so nothing is reused between frames and everything is
  // freed on return.
  RasterCaches caches;
  rasterize(scene, target, base, caches);
}

std::expected<void, std::string> write_png(const RasterTarget& target, const std::string& path) {
  if (target.width == 0 || target.height == 0 ||
      target.pixels.size() != static_cast<std::size_t>(target.width) * target.height)
    return std::unexpected(std::string("empty or inconsistent raster target"));
  // A view over the target's pixels. The const_cast is needed because cairo's API takes a
  // non-const pointer.
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(target.pixels.data())), CAIRO_FORMAT_ARGB32,
      static_cast<int>(target.width), static_cast<int>(target.height), static_cast<int>(target.width * 4));
  const cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS)
    return std::unexpected(fmt::format("cannot write {}: {}", path, cairo_status_to_string(st)));
  return {};
}

}  // namespace scene2d
