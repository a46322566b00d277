// The built-in units, the SI prefixes and the currency texts.
#include <algorithm>
#include <cmath>
#include <map>

#include "tabla.hpp"

namespace tallun_expr::unidad {

namespace {

// One catalog row. The factor is numerador divided by denominador, e.g. "rpm" is 1/60 Hz, and
// desplazamiento is an offset, e.g. 459.67 for °F.
struct Fila {
  std::string_view simbolos;   // one or two canonical symbols, space-separated
  std::string_view numerador;  // exact decimal text; empty for the approximate factor
  std::string_view denominador;
  std::array<std::int8_t, 8> e;  // m, kg, s, A, K, mol, cd, bit
  std::string_view desplazamiento;
  std::string_view otras;  // other spellings, space-separated
};

// Exponent vectors in the order of the `e` field, e.g. FUERZA is m·kg·s⁻².
constexpr std::array<std::int8_t, 8> M{1, 0, 0, 0, 0, 0, 0, 0}, KG{0, 1, 0, 0, 0, 0, 0, 0}, S{0, 0, 1, 0, 0, 0, 0, 0},
    AMP{0, 0, 0, 1, 0, 0, 0, 0}, KEL{0, 0, 0, 0, 1, 0, 0, 0}, MOL{0, 0, 0, 0, 0, 1, 0, 0}, CD{0, 0, 0, 0, 0, 0, 1, 0},
    BIT{0, 0, 0, 0, 0, 0, 0, 1}, M2{2, 0, 0, 0, 0, 0, 0, 0}, M3{3, 0, 0, 0, 0, 0, 0, 0}, HZ{0, 0, -1, 0, 0, 0, 0, 0},
    NADA{}, FUERZA{1, 1, -2, 0, 0, 0, 0, 0}, PRESION{-1, 1, -2, 0, 0, 0, 0, 0}, ENERGIA{2, 1, -2, 0, 0, 0, 0, 0},
    POTENCIA{2, 1, -3, 0, 0, 0, 0, 0}, TENSION{2, 1, -3, -1, 0, 0, 0, 0};

// Row order matters: `tabla` inserts with `emplace`, which keeps the first entry for a key, so an
// earlier row wins any spelling it shares with a later one.
constexpr Fila kFilas[] = {
    {"m", "1", "1", M, "0", "meter meters metro metros"},
    {"kg", "1", "1", KG, "0", "kilo kilogramo kilogramos kilos"},
    {"s", "1", "1", S, "0", "sec second seconds seg segundo segundos"},
    {"A", "1", "1", AMP, "0", "amp ampere amperes amperio amperios"},
    {"K", "1", "1", KEL, "0", "kelvin kelvins"},
    {"mol", "1", "1", MOL, "0", "moles"},
    {"cd", "1", "1", CD, "0", "candela candelas"},
    {"bit", "1", "1", BIT, "0", "bits"},
    {"b", "1", "1", BIT, "0", ""},
    {"km", "1000", "1", M, "0", "kilometro kilometros kilómetro kilómetros kms"},
    {"cm", "0.01", "1", M, "0", "centimetro centimetros centímetro centímetros"},
    {"mm", "0.001", "1", M, "0", "milimetro milímetro"},
    {"Å", "0.0000000001", "1", M, "0", "angstrom"},
    {"in", "0.0254", "1", M, "0", "inch inches pulg pulgada pulgadas"},
    {"ft", "0.3048", "1", M, "0", "feet foot pie pies"},
    {"yd", "0.9144", "1", M, "0", "yard yarda yardas yards"},
    {"mi", "1609.344", "1", M, "0", "mile miles milla millas"},
    {"nmi mn", "1852", "1", M, "0", ""},
    {"au ua", "149597870700", "1", M, "0", ""},
    {"ly al", "9460730472580800", "1", M, "0", ""},
    {"ha", "10000", "1", M2, "0", "hectarea hectareas hectárea hectáreas"},
    {"L", "0.001", "1", M3, "0", "l liter liters litro litros"},
    {"g", "0.001", "1", KG, "0", "gram gramo gramos grams"},
    {"t", "1000", "1", KG, "0", "ton tonelada toneladas tonne"},
    {"lb", "0.45359237", "1", KG, "0", "lbs libra libras pound pounds"},
    {"oz", "0.028349523125", "1", KG, "0", "onza onzas ounce ounces"},
    {"st", "6.35029318", "1", KG, "0", "stone"},
    {"qq", "100", "1", KG, "0", "quintal quintales"},
    {"min", "60", "1", S, "0", "minute minutes minuto minutos"},
    {"h", "3600", "1", S, "0", "hora horas hour hours hr"},
    {"d", "86400", "1", S, "0", "day days dia dias día días"},
    {"semana", "604800", "1", S, "0", "semanas week weeks"},
    {"año", "31557600", "1", S, "0", "anio anios años year years"},
    {"Hz", "1", "1", HZ, "0", "hercio hercios hertz hz"},
    {"rpm", "1", "60", HZ, "0", ""},
    {"rad", "1", "1", NADA, "0", "radian radianes radians radián"},
    {"°", "", "", NADA, "0", "deg"},
    {"°C", "1", "1", KEL, "273.15", "C celsius centigrados centígrados"},
    {"°F", "5", "9", KEL, "459.67", "F fahrenheit"},
    {"B", "8", "1", BIT, "0", "byte bytes"},
    {"KiB", "8192", "1", BIT, "0", "kib"},
    {"MiB", "8388608", "1", BIT, "0", "mib"},
    {"GiB", "8589934592", "1", BIT, "0", "gib"},
    {"TiB", "8796093022208", "1", BIT, "0", "tib"},
    {"N", "1", "1", FUERZA, "0", "newton newtons"},
    {"Pa", "1", "1", PRESION, "0", "pascal pascales"},
    {"bar", "100000", "1", PRESION, "0", "bares"},
    {"atm", "101325", "1", PRESION, "0", ""},
    {"torr", "101325", "760", PRESION, "0", "mmHg"},
    {"J", "1", "1", ENERGIA, "0", "joule joules julio julios"},
    {"cal", "4.184", "1", ENERGIA, "0", "caloria calorias caloría calorías"},
    {"kcal", "4184", "1", ENERGIA, "0", "Cal"},
    {"Wh", "3600", "1", ENERGIA, "0", ""},
    {"kWh", "3600000", "1", ENERGIA, "0", ""},
    {"W", "1", "1", POTENCIA, "0", "vatio vatios watt watts"},
    {"V", "1", "1", TENSION, "0", "volt voltio voltios volts"},
};

// The double nearest π/180.
constexpr double kGrado = 0.017453292519943295;

// The text must parse, because the result is dereferenced without a check.
Decimal dec(std::string_view t) { return *Decimal::parse(t); }

// Calls `f` once per space-separated piece. For example, "nmi mn" gives "nmi" then "mn", and an
// empty string gives no calls.
template <class F>
void palabras(std::string_view s, F&& f) {
  while (!s.empty()) {
    const std::size_t sp = s.find(' ');
    f(s.substr(0, sp));
    if (sp == std::string_view::npos) break;
    s.remove_prefix(sp + 1);
  }
}

struct Entrada {
  std::string_view canonico;
  Definicion def;
};

// Built once, on the first call. Keys are views into the static literals of `kFilas`, so they
// remain valid. A row with an empty numerador gets the approximate factor `kGrado`.
const std::map<std::string_view, Entrada>& tabla() {
  static const std::map<std::string_view, Entrada> t = [] {
    std::map<std::string_view, Entrada> out;
    for (const Fila& f : kFilas) {
      Definicion def{
          f.numerador.empty() ? Factor::aproximado(kGrado) : Factor::exacto(dec(f.numerador), dec(f.denominador)),
          Dimension::con_exponentes(f.e), dec(f.desplazamiento)};
      std::string_view primero;
      palabras(f.simbolos, [&](std::string_view sim) {
        // Every symbol is its own canonical text, while other spellings map to the row's first
        // symbol: "metros" maps to "m", and for "nmi mn" both symbols keep their own.
        if (primero.empty()) primero = sim;
        out.emplace(sim, Entrada{sim, def});
      });
      palabras(f.otras, [&](std::string_view w) { out.emplace(w, Entrada{primero, def}); });
    }
    return out;
  }();
  return t;
}

}  // namespace

// Each entry pairs a prefix text with its decimal scale. "µ" and "u" give the same factor.
const std::array<Prefijo, 18>& prefijos() {
  static const std::array<Prefijo, 18> p = {{
      {"da", dec("10")},
      {"Y", dec("1000000000000000000000000")},
      {"Z", dec("1000000000000000000000")},
      {"E", dec("1000000000000000000")},
      {"P", dec("1000000000000000")},
      {"T", dec("1000000000000")},
      {"G", dec("1000000000")},
      {"M", dec("1000000")},
      {"k", dec("1000")},
      {"h", dec("100")},
      {"d", dec("0.1")},
      {"c", dec("0.01")},
      {"m", dec("0.001")},
      {"µ", dec("0.000001")},
      {"u", dec("0.000001")},
      {"n", dec("0.000000001")},
      {"p", dec("0.000000000001")},
      {"f", dec("0.000000000000001")},
  }};
  return p;
}

// A case-sensitive linear search of a fixed list, so "Bs" and "bs" match but "usd" does not.
bool es_texto_de_moneda(std::string_view t) {
  static constexpr std::string_view kMonedas[] = {"Bs",  "bs",  "USD", "EUR", "GBP", "JPY", "CHF", "CNY", "VES",
                                                  "COP", "PEN", "BOB", "ARS", "CLP", "BRL", "MXN", "UYU", "PYG",
                                                  "GTQ", "CRC", "DOP", "HNL", "NIO", "PAB", "CUP"};
  return std::find(std::begin(kMonedas), std::end(kMonedas), t) != std::end(kMonedas);
}

// Matching is exact and case-sensitive, so "Pa" and "pa" differ; an unknown text gives no
// definition.
std::optional<Definicion> catalogo(std::string_view texto) {
  const auto& t = tabla();
  auto it = t.find(texto);
  if (it == t.end()) return std::nullopt;
  return it->second.def;
}

// "bs" is rewritten to "Bs" before the lookup. Any text not in the table is returned unchanged, so
// the result may refer either to the caller's text or to static table data.
std::string_view canonico(std::string_view texto) {
  if (texto == "bs") return "Bs";
  const auto& t = tabla();
  auto it = t.find(texto);
  return it == t.end() ? texto : it->second.canonico;
}

// Yields every key, including the alternative spellings, in the map's byte order; prefixes and
// currency texts are not included.
std::vector<std::string_view> textos_del_catalogo() {
  std::vector<std::string_view> out;
  for (const auto& [k, v] : tabla()) out.push_back(k);
  return out;
}

}  // namespace tallun_expr::unidad
