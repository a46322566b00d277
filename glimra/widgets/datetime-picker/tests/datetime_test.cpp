/*
 * Tests the date and time helpers: the forms each parser takes and refuses, the three date styles,
 * 12-hour conversion, wrap-around at the 32-bit extremes, the minutes offered for a step, and the
 * default palette. Each loop streams its input, so a failure names its case.
 */
#include <gtest/gtest.h>

#include <string>

#include "glimra_widget_datetime_picker/datetime.hpp"

namespace {

using namespace glimra_widget_datetime_picker;
using namespace std::chrono;

TEST(ParsearFecha, AcceptsTheUsualForms) {
  const Date march5 = year(2024) / March / 5;
  for (const char* t :
       {"2024-03-05", "2024/3/5", "05.03.2024", "5-3-2024", " 2024-3-5 ", "\t2024.03/05\n", "+5-3-2024", "2024-+3-5"}) {
    EXPECT_EQ(parsear_fecha(t), march5) << t;
  }
  // Four bytes make a year even with leading zeros.
  EXPECT_EQ(parsear_fecha("0024-01-05"), year(24) / January / 5);
  EXPECT_EQ(parsear_fecha("2024-02-29"), year(2024) / February / 29);
  // '-' always separates, so a minus sign can never start a piece.
  EXPECT_EQ(parsear_fecha("-999/01/05"), std::nullopt);
}

TEST(ParsearFecha, RejectsEverythingElse) {
  const std::string huge(100000, '9');
  // Among others: no four-byte piece, impossible days, inner spaces kept inside the pieces, empty
  // pieces, too many or too few pieces, trailing letters and numbers beyond 32 bits.
  for (std::string t : {"24-03-05",   "2024-02-30",         "2023-02-29",  "2024-13-01",    "2024-03-00",
                        "2024-00-05", "2024 - 03 - 05",     "2024-03",     "2024-03-05-01", "",
                        "   ",        "2024--03-05",        "2024-03-05-", "2024-3-x",      "2024-3-5x",
                        "2024-+-3-5", "2024-3-99999999999", "2024-3--5",   "05-03-24",      "2024-\xff-05",
                        "2024-0x3-05"}) {
    EXPECT_EQ(parsear_fecha(t), std::nullopt) << t;
  }
  // A 100000-digit year is beyond 32 bits, so whole() refuses it.
  EXPECT_EQ(parsear_fecha(huge + "-01-01"), std::nullopt);
}

TEST(FormatearFecha, ThreeStyles) {
  const Date d = year(2024) / March / 5;
  EXPECT_EQ(formatear_fecha(d, FormatoFecha::Iso), "2024-03-05");
  EXPECT_EQ(formatear_fecha(d, FormatoFecha::Numerico), "05/03/2024");
  EXPECT_EQ(formatear_fecha(d, FormatoFecha::Largo), "5 de marzo de 2024");
  // The sign takes one of the four places, and a small year is zero-padded.
  EXPECT_EQ(formatear_fecha(year(-5) / December / 31, FormatoFecha::Iso), "-005-12-31");
  EXPECT_EQ(formatear_fecha(year(7) / January / 1, FormatoFecha::Numerico), "01/01/0007");
}

TEST(Hora, Parsear) {
  struct Case {
    const char* text;
    Hora want;
  };
  // am and pm map 12 to midnight and noon. An hour alone, or one with empty minutes, means minute
  // 0.
  for (const Case& c :
       {Case{"9:30", {9, 30}},    Case{"9.30", {9, 30}},     Case{"9h30", {9, 30}},     Case{"9H30", {9, 30}},
        Case{"0930", {9, 30}},    Case{"  9:30\t", {9, 30}}, Case{"9:30am", {9, 30}},   Case{"9:30 PM", {21, 30}},
        Case{"9:30pm", {21, 30}}, Case{"12:15am", {0, 15}},  Case{"12:15pm", {12, 15}}, Case{"9", {9, 0}},
        Case{"09", {9, 0}},       Case{"9h", {9, 0}},        Case{"9:", {9, 0}},        Case{"9am", {9, 0}},
        Case{"9:5", {9, 5}},      Case{"23:59", {23, 59}},   Case{"0:00", {0, 0}},      Case{"9 : 30", {9, 30}}}) {
    EXPECT_EQ(Hora::parsear(c.text), c.want) << c.text;
  }
  const std::string huge(100000, '1');
  // Refused among others: three bare digits, hour 0 or 13 in 12-hour form, an empty hour, seconds
  // and minus signs.
  for (std::string t : {"24:00", "9:60", "930", "0am", "13pm", ":30", "am", "9:30:15", "nine", "", "-1:00", "9:-5", "-",
                        "12345", "99999999999:00", "9:30x", "9 30", "\xff\xfe:30", "9::30"}) {
    EXPECT_EQ(Hora::parsear(t), std::nullopt) << t;
  }
  // 100000 bytes with no separator is refused, since only 1, 2 or 4 bytes are taken bare.
  EXPECT_EQ(Hora::parsear(huge), std::nullopt);
}

TEST(Hora, FormatearAndDesde12) {
  EXPECT_EQ((Hora{0, 30}).formatear(false), "00:30");
  EXPECT_EQ((Hora{0, 30}).formatear(true), "12:30 AM");
  EXPECT_EQ((Hora{12, 0}).formatear(true), "12:00 PM");
  EXPECT_EQ((Hora{9, 5}).formatear(true), "9:05 AM");
  EXPECT_EQ((Hora{9, 5}).formatear(false), "09:05");
  EXPECT_EQ((Hora{23, 59}).formatear(true), "11:59 PM");

  // 12 am is midnight and 12 pm is noon, while hour 0, hour 13 and minute 60 are refused.
  EXPECT_EQ(Hora::desde_12(12, false, 0), (Hora{0, 0}));
  EXPECT_EQ(Hora::desde_12(12, true, 0), (Hora{12, 0}));
  EXPECT_EQ(Hora::desde_12(11, true, 59), (Hora{23, 59}));
  EXPECT_EQ(Hora::desde_12(0, false, 0), std::nullopt);
  EXPECT_EQ(Hora::desde_12(13, true, 0), std::nullopt);
  EXPECT_EQ(Hora::desde_12(5, true, 60), std::nullopt);
}

TEST(Hora, WrapsInto24HoursWithoutOverflow) {
  const std::int32_t mx = 2147483647, mn = -mx - 1;
  // 1500 - 70 = 1430 minutes, which is 23:50.
  EXPECT_EQ(Hora::envolviendo(25, -70), (Hora{23, 50}));
  EXPECT_EQ(Hora::envolviendo(-1, 0), (Hora{23, 0}));
  EXPECT_EQ(Hora::envolviendo(0, -1), (Hora{23, 59}));
  // 60 × h + m taken exactly, beyond the 32-bit range.
  EXPECT_EQ(Hora::envolviendo(mx, 0), (Hora{7, 0}));
  EXPECT_EQ(Hora::envolviendo(0, mx), (Hora{2, 7}));
  EXPECT_EQ(Hora::envolviendo(mn, mn), (Hora{13, 52}));

  // 1430 + 15 = 1445 wraps to 0:05, and a step of 0 moves by one minute.
  EXPECT_EQ((Hora{23, 50}).mover(Campo::Minutos, 1, 15), (Hora{0, 5}));
  EXPECT_EQ((Hora{0, 10}).mover(Campo::Horas, -1, 15), (Hora{23, 10}));
  EXPECT_EQ((Hora{0, 10}).mover(Campo::Minutos, -1, 0), (Hora{0, 9}));
  EXPECT_EQ((Hora{0, 0}).mover(Campo::Horas, mx, 1), (Hora{7, 0}));
  // mn steps of 255 minutes reduce to 480, which is 8:00.
  EXPECT_EQ((Hora{0, 0}).mover(Campo::Minutos, mn, 255), (Hora{8, 0}));
}

TEST(Minutes, OfferedForAStep) {
  EXPECT_EQ(minutos_ofrecidos(0).size(), 60u);
  EXPECT_EQ(minutos_ofrecidos(1).size(), 60u);
  EXPECT_EQ(minutos_ofrecidos(15), (std::vector<std::uint8_t>{0, 15, 30, 45}));
  EXPECT_EQ(minutos_ofrecidos(45), (std::vector<std::uint8_t>{0, 45}));
  // 0, 7, ..., 56 gives nine values, and a step of 60 or more offers only 0.
  EXPECT_EQ(minutos_ofrecidos(7).size(), 9u);
  EXPECT_EQ(minutos_ofrecidos(7).back(), 56);
  EXPECT_EQ(minutos_ofrecidos(60), (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(minutos_ofrecidos(255), (std::vector<std::uint8_t>{0}));
}

TEST(PickerPalette, Defaults) {
  const PickerPalette p = PickerPalette::defaults();
  EXPECT_EQ(p.fondo, scene2d::Color::rgba8(0x10, 0x14, 0x1C));
  // Only the shadow carries a partial alpha.
  EXPECT_FLOAT_EQ(p.sombra.a, 64.0f / 255);
  EXPECT_EQ(p.sombra.r, 0);
  EXPECT_EQ(p.anillo, scene2d::Color::rgba8(0x6E, 0x8C, 0xDC));
}

}  // namespace
