/*
 * Builds three fixed colour palettes (dark, light and print) and answers colour lookups by key.
 * Print starts as a copy of light and overrides part of its entries, then sets is_print. Sign
 * colours are not stored; sign() computes them on each call from an HSL table, choosing lightness
 * by the is_print and is_dark flags, so those flags must match the variant that built the palette.
 * House colours cycle through the sign table by position. Planet and aspect lookups compare keys
 * against fixed strings and fall back to muted or minor_aspect.
 */
#include "quorin_render/palette.hpp"

#include <array>
#include <cmath>

#include "base/numeric.hpp"

namespace quorin_render::palette {

namespace {

// One table row per zodiac key: hue in degrees, saturation and lightness in [0, 1]; dark_lightness
// serves the dark palette, light_lightness the light palette and, scaled down, the print palette.
struct SignHsl {
  std::string_view key;
  float hue;
  float saturation;
  float dark_lightness;
  float light_lightness;
};

// Row order matters: house() indexes this table by position modulo 12, while sign() searches it by
// key with the first match winning.
constexpr std::array<SignHsl, 12> kSigns{{
    {"aries", 2.0f, 0.78f, 0.6f, 0.46f},
    {"taurus", 128.0f, 0.45f, 0.52f, 0.36f},
    {"gemini", 50.0f, 0.8f, 0.62f, 0.46f},
    {"cancer", 205.0f, 0.2f, 0.78f, 0.52f},
    {"leo", 38.0f, 0.88f, 0.6f, 0.46f},
    {"virgo", 235.0f, 0.24f, 0.6f, 0.42f},
    {"libra", 330.0f, 0.55f, 0.72f, 0.55f},
    {"scorpio", 348.0f, 0.62f, 0.5f, 0.38f},
    {"sagittarius", 275.0f, 0.55f, 0.64f, 0.48f},
    {"capricorn", 24.0f, 0.42f, 0.44f, 0.32f},
    {"aquarius", 195.0f, 0.74f, 0.62f, 0.46f},
    {"pisces", 165.0f, 0.5f, 0.58f, 0.42f},
}};

// A NaN fails both comparisons and comes back unchanged.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// HSL to RGB through chroma c, sextant h in [0, 6), second component x and offset m. Worked with
// aries dark (hue 2, s 0.78, l 0.6): c = 0.78 × 0.8 = 0.624, h ≈ 0.0333, x ≈ 0.624 × 0.0333 ≈
// 0.0208, m = 0.6 − 0.312 = 0.288, and sextant 0 gives r ≈ 0.912, g ≈ 0.309, b = 0.288.
Rgba hsl_to_rgb(float hue, float s, float l) {
  const float c = s * (1.0f - std::fabs(2.0f * l - 1.0f));
  // The remainder folds hue 360 (h = 6) back to 0, so it lands in the red sextant like hue 0.
  const float h = std::fmod(hue / 360.0f * 6.0f, 6.0f);
  const float x = c * (1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f));
  const float m = l - c / 2.0f;
  float r = 0, g = 0, b = 0;
  // Truncation picks the sextant, e.g. hue 205 gives h ≈ 3.42 and case 3; every value other than 0
  // to 4 goes to the default branch.
  switch (base::saturating_cast<int>(h)) {
    case 0: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: r = c, g = 0, b = x; break;
  }
  // Clamping absorbs float rounding that can push c + m slightly past 1; alpha is always opaque.
  return {clamp01(r + m), clamp01(g + m), clamp01(b + m), 1.0f};
}

// Alpha defaults to opaque when only three channels are given.
constexpr Rgba rgb(float r, float g, float b, float a = 1.0f) { return {r, g, b, a}; }

}  // namespace

// Fixed RGB literal per colour; is_dark true makes sign() use each row's dark_lightness.
Palette Palette::dark() {
  Palette p;
  p.fire = rgb(0.9076f, 0.3725f, 0.2524f);
  p.earth = rgb(0.4480f, 0.6720f, 0.2880f);
  p.air = rgb(0.9048f, 0.8069f, 0.4152f);
  p.water = rgb(0.2944f, 0.5800f, 0.8656f);
  p.sun = rgb(0.9696f, 0.7948f, 0.2704f);
  p.moon = rgb(0.8125f, 0.8375f, 0.8875f);
  p.mercury = rgb(0.4680f, 0.7720f, 0.5693f);
  p.venus = rgb(0.8650f, 0.5350f, 0.7000f);
  p.mars = rgb(0.9010f, 0.2926f, 0.1990f);
  p.jupiter = rgb(0.8936f, 0.6930f, 0.3464f);
  p.saturn = rgb(0.6000f, 0.4933f, 0.4000f);
  p.uranus = rgb(0.3730f, 0.7435f, 0.8670f);
  p.neptune = rgb(0.4730f, 0.5665f, 0.8470f);
  p.pluto = rgb(0.5100f, 0.2700f, 0.6300f);
  p.chiron = rgb(0.6175f, 0.6850f, 0.4150f);
  p.north_node = rgb(0.8050f, 0.7175f, 0.5950f);
  p.south_node = rgb(0.5400f, 0.4650f, 0.3600f);
  p.lilith = rgb(0.5800f, 0.2200f, 0.5200f);
  p.conjunction = rgb(0.8950f, 0.8300f, 0.5050f, 0.85f);
  p.sextile = rgb(0.3920f, 0.7340f, 0.8480f, 0.75f);
  p.square = rgb(0.8950f, 0.3490f, 0.2650f, 0.85f);
  p.trine = rgb(0.3025f, 0.7975f, 0.4675f, 0.80f);
  p.opposition = rgb(0.6897f, 0.4110f, 0.8290f, 0.85f);
  p.minor_aspect = rgb(0.4600f, 0.5200f, 0.6400f, 0.55f);
  p.ornament = rgb(0.8196f, 0.7932f, 0.7404f, 0.85f);
  p.ring_line = rgb(0.6040f, 0.5680f, 0.4960f, 0.60f);
  p.angles = rgb(0.9825f, 0.8717f, 0.3175f);
  p.background = rgb(0.0767f, 0.0720f, 0.1280f);
  p.foreground = rgb(0.8380f, 0.8800f, 0.9220f);
  p.muted = rgb(0.4876f, 0.5646f, 0.6724f);
  p.is_dark = true;
  p.is_print = false;
  return p;
}

// Same layout as dark() but with both flags false, so sign() uses light_lightness unchanged.
Palette Palette::light() {
  Palette p;
  p.fire = rgb(0.6930f, 0.2471f, 0.1470f);
  p.earth = rgb(0.2775f, 0.4350f, 0.1650f);
  p.air = rgb(0.6510f, 0.5586f, 0.1890f);
  p.water = rgb(0.1520f, 0.3800f, 0.6080f);
  p.sun = rgb(0.8325f, 0.5520f, 0.0675f);
  p.moon = rgb(0.3510f, 0.4170f, 0.5490f);
  p.mercury = rgb(0.1980f, 0.5220f, 0.3060f);
  p.venus = rgb(0.6975f, 0.2025f, 0.4500f);
  p.mars = rgb(0.7000f, 0.1800f, 0.1000f);
  p.jupiter = rgb(0.7224f, 0.5006f, 0.1176f);
  p.saturn = rgb(0.3750f, 0.2950f, 0.2250f);
  p.uranus = rgb(0.1400f, 0.5300f, 0.6600f);
  p.neptune = rgb(0.1890f, 0.3045f, 0.6510f);
  p.pluto = rgb(0.3450f, 0.1650f, 0.4350f);
  p.chiron = rgb(0.4060f, 0.4620f, 0.2380f);
  p.north_node = rgb(0.6525f, 0.4837f, 0.2475f);
  p.south_node = rgb(0.3600f, 0.3100f, 0.2400f);
  p.lilith = rgb(0.4500f, 0.1500f, 0.4000f);
  p.conjunction = rgb(0.6460f, 0.5130f, 0.1140f, 0.95f);
  p.sextile = rgb(0.1260f, 0.4770f, 0.5940f, 0.90f);
  p.square = rgb(0.6840f, 0.1571f, 0.0760f, 0.95f);
  p.trine = rgb(0.1280f, 0.5120f, 0.2560f, 0.92f);
  p.opposition = rgb(0.4800f, 0.1600f, 0.6400f, 0.95f);
  p.minor_aspect = rgb(0.2660f, 0.3420f, 0.4940f, 0.75f);
  p.ornament = rgb(0.3360f, 0.2987f, 0.2240f, 0.95f);
  p.ring_line = rgb(0.3680f, 0.3360f, 0.2720f, 0.80f);
  p.angles = rgb(0.7220f, 0.4712f, 0.0380f);
  p.background = rgb(0.9775f, 0.9725f, 0.9625f);
  p.foreground = rgb(0.2070f, 0.1800f, 0.1530f);
  p.muted = rgb(0.4480f, 0.4000f, 0.3520f);
  p.is_dark = false;
  p.is_print = false;
  return p;
}

// Entries not reassigned here (fire, earth, water, moon, venus and others) keep light()'s values;
// sextile, minor_aspect and ring_line are made more opaque at 0.92.
Palette Palette::print() {
  Palette p = light();
  p.air = rgb(0.4957f, 0.4254f, 0.1439f);
  p.sun = rgb(0.6063f, 0.4020f, 0.0492f);
  p.mercury = rgb(0.1901f, 0.5011f, 0.2937f);
  p.jupiter = rgb(0.5833f, 0.4043f, 0.0950f);
  p.uranus = rgb(0.1288f, 0.4877f, 0.6073f);
  p.chiron = rgb(0.3930f, 0.4472f, 0.2304f);
  p.north_node = rgb(0.5453f, 0.4043f, 0.2068f);
  p.conjunction = rgb(0.5294f, 0.4204f, 0.0934f, 0.95f);
  p.sextile = rgb(0.1260f, 0.4770f, 0.5940f, 0.92f);
  p.minor_aspect = rgb(0.2660f, 0.3420f, 0.4940f, 0.92f);
  p.ring_line = rgb(0.3680f, 0.3360f, 0.2720f, 0.92f);
  p.angles = rgb(0.6148f, 0.4012f, 0.0324f);
  p.background = rgb(1.0f, 1.0f, 1.0f);
  p.foreground = rgb(0.0f, 0.0f, 0.0f);
  p.muted = rgb(0.3000f, 0.3000f, 0.3000f);
  p.is_dark = false;
  p.is_print = true;
  return p;
}

// Linear search over the twelve rows; an unknown key yields muted rather than an error.
Rgba Palette::sign(std::string_view key) const {
  for (const SignHsl& s : kSigns) {
    if (s.key != key) continue;
    float l;
    // is_print is tested first. Print lightness is light_lightness × 0.62, floored at 0.18:
    // capricorn gives 0.32 × 0.62 = 0.1984, the smallest in the table, so the floor only acts on
    // rows darker than those present.
    if (is_print)
      l = std::fmax(s.light_lightness * 0.62f, 0.18f);
    else if (is_dark)
      l = s.dark_lightness;
    else
      l = s.light_lightness;
    return hsl_to_rgb(s.hue, s.saturation, l);
  }
  return muted;
}

// Any index is valid: 0 and 12 both give the first row's colour.
Rgba Palette::house(std::size_t index) const { return sign(kSigns[index % 12].key); }

// Only ring_line's alpha comes from the palette; print shares the non-dark values because its
// is_dark is false.
Rgba Palette::house_ring() const {
  // 0.40533333 is 0.608 / 1.5, the light band's blue.
  if (is_dark) return {0.415f, 0.685f, 0.64f, ring_line.a};
  return {0.192f, 0.448f, 0.40533333f, ring_line.a};
}

// Exact, case-sensitive comparisons; any other key, including an empty one, draws in muted.
Rgba Palette::planet(std::string_view key) const {
  if (key == "sun") return sun;
  if (key == "moon") return moon;
  if (key == "mercury") return mercury;
  if (key == "venus") return venus;
  if (key == "mars") return mars;
  if (key == "jupiter") return jupiter;
  if (key == "saturn") return saturn;
  if (key == "uranus") return uranus;
  if (key == "neptune") return neptune;
  if (key == "pluto") return pluto;
  if (key == "chiron") return chiron;
  if (key == "north_node") return north_node;
  if (key == "south_node") return south_node;
  if (key == "lilith") return lilith;
  return muted;
}

// Anything other than the five names here, including unknown keys, is drawn as a minor aspect.
Rgba Palette::aspect(std::string_view key) const {
  if (key == "conjunction") return conjunction;
  if (key == "sextile") return sextile;
  if (key == "square") return square;
  if (key == "trine") return trine;
  if (key == "opposition") return opposition;
  return minor_aspect;
}

}  // namespace quorin_render::palette
