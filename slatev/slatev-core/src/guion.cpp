/*
 * Turns drawing-script text into elements. parsear_guion cuts the text at ';' and newlines, and
 * linea reads each piece's command word case-insensitively. linea then dispatches to helpers that
 * read points with par and fill in the defaults declared in the header. Unknown or malformed
 * pieces yield nothing and are skipped. Splitting at white space decodes code points, so
 * multi-byte white space is recognised.
 */
#include "slatev_core/guion.hpp"

#include <cmath>
#include <string>

#include "base/float_text.hpp"
#include "base/text.hpp"
#include "slatev_core/formula.hpp"
#include "unicase/unicase.hpp"

namespace slatev_core::guion {

namespace {

// The first white-space character of s: its offset and byte length (npos when there is none).
std::pair<std::size_t, std::size_t> primer_espacio(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t inicio = i;
    // next_code_point advances i, so i - inicio is the white-space character's byte length.
    if (base::is_unicode_whitespace(base::next_code_point(s, i))) return {inicio, i - inicio};
  }
  return {std::string_view::npos, 0};
}

// The text split at white space, empty pieces dropped.
std::vector<std::string_view> fichas(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    // Trimming first means that runs of white space never give empty tokens.
    s = base::trim(s);
    if (s.empty()) return out;
    auto [p, n] = primer_espacio(s);
    if (p == std::string_view::npos) {
      out.push_back(s);
      return out;
    }
    out.push_back(s.substr(0, p));
    s.remove_prefix(p + n);
  }
}

std::vector<Punto> puntos(std::string_view args) {
  std::vector<Punto> out;
  // Tokens that are not x,y pairs are dropped, so words between points are ignored.
  for (std::string_view f : fichas(args))
    if (auto p = par(f)) out.push_back(*p);
  return out;
}

std::optional<Elemento> texto(std::string_view args) {
  auto [p, n] = primer_espacio(args);
  if (p == std::string_view::npos) return std::nullopt;
  auto pos = par(args.substr(0, p));
  if (!pos) return std::nullopt;
  // Everything after the position is the text, spaces included. Any number of quotes at both ends
  // are removed: `texto 10,10 "hola mundo"` gives "hola mundo".
  std::string_view t = base::trim(args.substr(p + n));
  while (!t.empty() && t.front() == '"') t.remove_prefix(1);
  while (!t.empty() && t.back() == '"') t.remove_suffix(1);
  t = base::trim(t);
  // Text that is empty, or made only of quotes, gives no element.
  if (t.empty()) return std::nullopt;
  return Texto{*pos, std::string(t), kTam, std::nullopt};
}

std::optional<Elemento> funcion(std::string_view args) {
  std::string_view parte = args, lugar;
  bool con_lugar = false;
  // Only the first '@' splits. Before it come the formula and an optional x range; after it come
  // the origin and the scale.
  if (auto arroba = args.find('@'); arroba != std::string_view::npos) {
    parte = base::trim(args.substr(0, arroba));
    lugar = base::trim(args.substr(arroba + 1));
    con_lugar = true;
  }
  const auto f = fichas(parte);
  // The formula is the first token, so it cannot contain white space. It is compiled only as a
  // check; the stored text is the token itself.
  if (f.empty() || !formula::Formula::compilar(f[0])) return std::nullopt;
  auto numero = [&](const std::vector<std::string_view>& v, std::size_t i, float def) {
    // A missing or unreadable bound falls back to its default: "funcion x 2" gives the range 2 to
    // kXMax.
    if (i >= v.size()) return def;
    auto x = base::parse_f32(v[i]);
    return x ? *x : def;
  };
  Funcion out{std::string(f[0]), numero(f, 1, kXMin), numero(f, 2, kXMax), kOrigen, kEscala, std::nullopt};
  if (con_lugar) {
    const auto l = fichas(lugar);
    if (!l.empty())
      if (auto o = par(l[0])) out.origen = *o;
    if (l.size() > 1)
      if (auto e = base::parse_f32(l[1])) out.escala = std::fmax(*e, 1.0f);  // NaN gives 1
  }
  // Negated so that a NaN bound also refuses the plot; an empty or reversed range is refused as
  // well.
  if (!(out.x_max > out.x_min)) return std::nullopt;
  return out;
}

std::optional<Elemento> linea(std::string_view pieza) {
  pieza = base::trim(pieza);
  auto [p, n] = primer_espacio(pieza);
  if (p == std::string_view::npos) return std::nullopt;
  // Lowercased with unicase so that "Trazo" and "TRAZO" match; both accented and plain spellings
  // are listed below.
  const std::string orden = unicase::lower(pieza.substr(0, p));
  const std::string_view args = base::trim(pieza.substr(p + n));

  if (orden == "trazo" || orden == "linea" || orden == "línea") {
    auto ps = puntos(args);
    if (ps.size() < 2) return std::nullopt;
    return Trazo{std::move(ps), std::nullopt, kGrosor};
  }
  if (orden == "texto") return texto(args);
  // "->" and "→" are no points, so they are skipped like any other word.
  if (orden == "flecha") {
    auto ps = puntos(args);
    if (ps.size() != 2) return std::nullopt;
    return Flecha{ps[0], ps[1], std::nullopt, kGrosor};
  }
  if (orden == "rect" || orden == "rectangulo" || orden == "rectángulo") {
    auto ps = puntos(args);
    if (ps.size() != 2) return std::nullopt;
    // The second point is the width and height, not a corner: "rect 10,10 50,30" is 50 by 30 at
    // (10,10).
    return Rectangulo{ps[0].x, ps[0].y, ps[1].x, ps[1].y, std::nullopt, kGrosor, std::nullopt};
  }
  if (orden == "elipse" || orden == "circulo" || orden == "círculo") {
    auto ps = puntos(args);
    if (ps.size() != 2) return std::nullopt;
    // For ellipses the second point holds the two radii.
    return Elipse{ps[0], ps[1], std::nullopt, kGrosor, std::nullopt};
  }
  if (orden == "funcion" || orden == "función" || orden == "grafica" || orden == "gráfica") return funcion(args);
  return std::nullopt;
}

}  // namespace

std::optional<Punto> par(std::string_view texto) {
  const auto coma = texto.find(',');
  if (coma == std::string_view::npos) return std::nullopt;
  auto x = base::parse_f32(base::trim(texto.substr(0, coma)));
  auto y = base::parse_f32(base::trim(texto.substr(coma + 1)));
  if (!x || !y) return std::nullopt;
  return Punto{*x, *y};
}

std::vector<Elemento> parsear_guion(std::string_view texto) {
  std::vector<Elemento> out;
  while (true) {
    // A piece runs to the next ';' or newline, and the last piece runs to the end. Empty pieces
    // give nothing from linea.
    const auto corte = texto.find_first_of(";\n");
    if (auto e = linea(texto.substr(0, corte))) out.push_back(std::move(*e));
    if (corte == std::string_view::npos) return out;
    texto.remove_prefix(corte + 1);
  }
}

}  // namespace slatev_core::guion
