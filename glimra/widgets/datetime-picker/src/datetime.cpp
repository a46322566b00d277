/*
 * Parses, formats and steps calendar dates and times of day, and keeps no state. Both parsers trim
 * the text, split it into numeric pieces and read each piece with one strict whole-number reader
 * before building a value, so a returned date or time is valid. Times are handled as minutes after
 * midnight: wrapping and stepping compute in 64 bits and reduce into 0..1439. The 12-hour forms
 * all go through desde_12.
 */
#include "glimra_widget_datetime_picker/datetime.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>

#include "base/text.hpp"

namespace glimra_widget_datetime_picker {

namespace {

using namespace std::chrono;

// A whole decimal number: an optional sign, then digits only, within the signed 32-bit range.
std::optional<std::int32_t> whole(std::string_view s) {
  // from_chars takes a leading '-' but not '+', so a '+' is stripped here; a '-' right after it is
  // refused, or it would be read as negative.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;  // "+-5"
  }
  if (s.empty()) return std::nullopt;
  std::int32_t v = 0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Trailing bytes, no digits or a value beyond 32 bits all fail.
  if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Month names for the long style, indexed by month - 1.
constexpr std::array<std::string_view, 12> kMonths = {"enero",      "febrero", "marzo",     "abril",
                                                      "mayo",       "junio",   "julio",     "agosto",
                                                      "septiembre", "octubre", "noviembre", "diciembre"};

Hora from_minutes(std::int64_t t) {
  // The modulo is taken twice so negatives wrap forward: -1 gives 1439, which is 23:59.
  const std::int64_t w = ((t % 1440) + 1440) % 1440;
  return {static_cast<std::uint8_t>(w / 60), static_cast<std::uint8_t>(w % 60)};
}

}  // namespace

std::optional<Date> parsear_fecha(std::string_view text) {
  text = base::trim(text);
  std::array<std::string_view, 3> pieces;
  std::size_t count = 0, start = 0;
  // The position just past the end acts as a last separator, so the final piece is taken too. A
  // fourth piece fails at once.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '-' && text[i] != '/' && text[i] != '.') continue;
    if (count == 3) return std::nullopt;
    pieces[count++] = text.substr(start, i - start);
    start = i + 1;
  }
  if (count != 3) return std::nullopt;
  std::array<std::int32_t, 3> v{};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto n = whole(pieces[k]);
    if (!n) return std::nullopt;
    v[k] = *n;
  }
  std::int32_t y, m, d;
  // The year's side is chosen by byte length, sign included: "+5-3-2024" reads day first because
  // only its third piece has four bytes.
  if (pieces[0].size() == 4) {
    y = v[0], m = v[1], d = v[2];
  } else if (pieces[2].size() == 4) {
    d = v[0], m = v[1], y = v[2];
  } else {
    return std::nullopt;
  }
  // A four-byte piece is at most 9999 and at least -999, always inside <chrono>'s years.
  if (d < 1 || d > 31 || m < 1 || m > 12) return std::nullopt;
  // Day and month were range-checked first, so these unsigned casts cannot wrap. ok() then refuses
  // days the month lacks, such as 30 February, or 29 February in 2023.
  const Date date{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string formatear_fecha(Date date, FormatoFecha style) {
  const int y = static_cast<int>(date.year());
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  switch (style) {
    // {:04} counts a sign in its width, so year -5 prints as -005.
    case FormatoFecha::Iso: return fmt::format("{:04}-{:02}-{:02}", y, m, d);
    case FormatoFecha::Numerico: return fmt::format("{:02}/{:02}/{:04}", d, m, y);
    case FormatoFecha::Largo: break;
  }
  // A month outside 1..12 prints as a dash.
  const std::string_view name = m >= 1 && m <= 12 ? kMonths[m - 1] : "—";
  return fmt::format("{} de {} de {}", d, name, y);
}

std::vector<std::uint8_t> minutos_ofrecidos(std::uint8_t step) {
  // A step of zero counts as 1 and gives all 60 minutes. The counter is unsigned, so stepping past
  // 59 ends the loop even with a step of 255.
  const unsigned s = std::max<unsigned>(step, 1);
  std::vector<std::uint8_t> out;
  for (unsigned m = 0; m < 60; m += s) out.push_back(static_cast<std::uint8_t>(m));
  return out;
}

std::optional<Hora> Hora::parsear(std::string_view text) {
  std::string t(base::trim(text));
  // Only ASCII letters are lowered, which is enough for am, pm and h.
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string_view s = t;
  bool twelve = false, pm = false;
  if (s.size() >= 2 && (s.ends_with("am") || s.ends_with("pm"))) {
    twelve = true;
    pm = s.ends_with("pm");
    // The text before the suffix is trimmed again, so "9:30 pm" works.
    s = base::trim(s.substr(0, s.size() - 2));
  }
  std::optional<std::int32_t> h, m;
  // The first of ':', '.' or 'h' splits hours from minutes, and each side is trimmed. Empty
  // minutes mean 0, as in "9:" or "9h".
  if (const std::size_t sep = s.find_first_of(":.h"); sep != std::string_view::npos) {
    const std::string_view hs = base::trim(s.substr(0, sep));
    const std::string_view ms = base::trim(s.substr(sep + 1));
    h = whole(hs);
    m = ms.empty() ? std::optional<std::int32_t>(0) : whole(ms);
  } else if (s.size() == 1 || s.size() == 2) {
    h = whole(s);
    m = 0;
  } else if (s.size() == 4) {
    h = whole(s.substr(0, 2));
    m = whole(s.substr(2, 2));
  } else {
    return std::nullopt;
  }
  if (!h || !m || *m < 0 || *m > 59 || *h < 0) return std::nullopt;
  // Hours above 12 become 0 before the narrowing cast, so desde_12 refuses them. Otherwise a value
  // such as 257 would wrap into 1.
  if (twelve) return desde_12(*h <= 12 ? static_cast<std::uint8_t>(*h) : 0, pm, static_cast<std::uint8_t>(*m));
  // 24-hour input allows 0..23 only.
  if (*h > 23) return std::nullopt;
  return Hora{static_cast<std::uint8_t>(*h), static_cast<std::uint8_t>(*m)};
}

std::string Hora::formatear(bool twelve) const {
  if (!twelve) return fmt::format("{:02}:{:02}", hora, minuto);
  // Hours 0 and 12 both show as 12.
  const unsigned h12 = hora % 12 == 0 ? 12 : hora % 12;
  return fmt::format("{}:{:02} {}", h12, minuto, hora < 12 ? "AM" : "PM");
}

Hora Hora::envolviendo(std::int32_t h, std::int32_t m) {
  // In 64 bits: 60 × h + m overflows 32 bits for large hours.
  return from_minutes(60 * static_cast<std::int64_t>(h) + m);
}

Hora Hora::mover(Campo campo, std::int32_t n, std::uint8_t step) const {
  // One unit is 60 minutes for hours, else the step in minutes with 0 counting as 1. n × unit is
  // taken in 64 bits: 23:50 plus one 15-minute step is 1445, which wraps to 0:05.
  const std::int64_t unit = campo == Campo::Horas ? 60 : std::max<std::int64_t>(step, 1);
  return from_minutes(60 * static_cast<std::int64_t>(hora) + minuto + static_cast<std::int64_t>(n) * unit);
}

std::optional<Hora> Hora::desde_12(std::uint8_t h, bool pm, std::uint8_t m) {
  if (h < 1 || h > 12 || m >= 60) return std::nullopt;
  // 12 maps to 0 before 12 is added for pm: 12 am is 0:00 and 12 pm is 12:00.
  return Hora{static_cast<std::uint8_t>((h == 12 ? 0 : h) + (pm ? 12 : 0)), m};
}

PickerPalette PickerPalette::defaults() {
  using C = scene2d::Color;
  // The values follow the order of the fields, fondo to anillo; only sombra passes an alpha, 64.
  return {C::rgba8(0x10, 0x14, 0x1C), C::rgba8(0x16, 0x1A, 0x24), C::rgba8(0x24, 0x2C, 0x3C),
          C::rgba8(0x6E, 0x8C, 0xDC), C::rgba8(0xD6, 0xDE, 0xE8), C::rgba8(0x0E, 0x10, 0x16),
          C::rgba8(0x5F, 0x69, 0x7A), C::rgba8(0x2E, 0x36, 0x46), C::rgba8(0, 0, 0, 64),
          C::rgba8(0x6E, 0x8C, 0xDC)};
}

}  // namespace glimra_widget_datetime_picker
