#pragma once
// Typed dates and times of day: parsing, formatting, wrap-around stepping. All pure.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene2d/brush.hpp"

namespace glimra_widget_datetime_picker {

using Date = std::chrono::year_month_day;

enum class FormatoFecha : std::uint8_t { Iso, Numerico, Largo };
enum class Campo : std::uint8_t { Horas, Minutos };

// Three whole numbers separated by '-', '/' or '.' (mixed allowed): year first when the first
// piece has four bytes, else year last when the third has; the date must exist.
std::optional<Date> parsear_fecha(std::string_view text);
std::string formatear_fecha(Date d, FormatoFecha style);
// Every multiple of the step (0 counts as 1) below 60.
std::vector<std::uint8_t> minutos_ofrecidos(std::uint8_t step);

// A time of day; every way of making one gives a valid value.
struct Hora {
  std::uint8_t hora = 0;    // 0..23
  std::uint8_t minuto = 0;  // 0..59

  // 9:30, 9.30, 9h30, 0930, 9, 9:30 pm, 12:15am …
  static std::optional<Hora> parsear(std::string_view text);
  // "09:05", or "9:05 AM" on the 12-hour clock.
  std::string formatear(bool twelve) const;
  // h hours and m minutes after midnight, wrapped into one day.
  static Hora envolviendo(std::int32_t h, std::int32_t m);
  // n hours, or n steps of `step` minutes (0 counts as 1), wrapped into one day.
  Hora mover(Campo campo, std::int32_t n, std::uint8_t step) const;
  // From the 12-hour clock: hour 1..12, minute below 60.
  static std::optional<Hora> desde_12(std::uint8_t h, bool pm, std::uint8_t m);

  bool operator==(const Hora&) const = default;
};

// Colours of a date and time picker. No picker view reads them yet, so they are named only by
// the role such a picker would most likely give them.
struct PickerPalette {
  scene2d::Color fondo, superficie, hover, acento, texto, texto_sobre_acento, apagado, borde, sombra, anillo;

  static PickerPalette defaults();
};

}  // namespace glimra_widget_datetime_picker
