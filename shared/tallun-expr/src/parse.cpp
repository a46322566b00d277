/*
 * Turns expression text into an Expr tree by recursive descent over the lexer's tokens. The levels
 * run from loosest to tightest: conversion with a unit connector, comparison, addition,
 * multiplication, sign, then postfix unit, percent and power, and finally atoms. Each Nodo carries
 * its subtree's height, and envolver refuses trees taller than kProfundidadMaxima. A separate
 * counter, anidamiento_, bounds the recursion through signs, powers, parentheses and calls; both
 * limits fail with Desbordamiento. parsear_con lexes the text, runs the Parser from conversion,
 * and rejects any tokens left over.
 */
#include "tallun_expr/parse.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"
#include "tallun_expr/escalar.hpp"
#include "tallun_expr/lex.hpp"

namespace tallun_expr::parse {

namespace {

using lex::Marcada;
using lex::Tipo;

// Phrases placed in SeEsperaba errors to name what the parser expected at that offset.
constexpr std::string_view kUnaExpresion = "una expresión";
constexpr std::string_view kOperando = "un número, un nombre o un paréntesis";
constexpr std::string_view kUnidadTrasConector = "una unidad después del conector";

// A subtree and its depth.
struct Nodo {
  Expr e;
  // Height of the subtree: a leaf is 1, and envolver adds one for each node that wraps children.
  std::size_t prof = 1;
};
using R = std::expected<Nodo, ErrorTallun>;

std::unexpected<ErrorTallun> falla(ErrorTallun e) { return std::unexpected(std::move(e)); }

bool es_uno_de(std::string_view s, std::initializer_list<std::string_view> l) {
  return std::find(l.begin(), l.end(), s) != l.end();
}

class Parser {
 public:
  // Holds references to the text, tokens and catalog, so all three must outlive the Parser. The
  // raw text is needed because the unit after a connector is re-read from it.
  Parser(std::string_view texto, const std::vector<Marcada>& m, const Catalogo& c) : texto_(texto), m_(m), cat_(c) {}

  R conversion() {
    auto e = comparacion();
    if (!e) return e;
    if (pos_ < m_.size() && es_conector(m_[pos_])) {
      ++pos_;
      // The unit starts at the byte offset of the token after the connector, or at the end of the
      // text. All the remaining raw text goes to unidad::parsear_con, so in "3 km en m/s" the
      // tokens of "m/s" are never parsed as an expression. pos_ then jumps to the end.
      const std::size_t desde = pos_ < m_.size() ? m_[pos_].posicion : texto_.size();
      pos_ = m_.size();
      const std::string_view u = base::trim(texto_.substr(desde));
      // A connector with nothing after it is reported at the end of the text.
      if (u.empty()) return falla(error::SeEsperaba{texto_.size(), kUnidadTrasConector});
      auto unidad = unidad::parsear_con(u, cat_);
      if (!unidad) return falla(unidad.error());
      return envolver(ast::En{ast::Caja(std::move(e->e)), std::move(*unidad)}, e->prof);
    }
    return e;
  }

  bool terminado() const { return pos_ >= m_.size(); }
  // Valid only while terminado() is false.
  std::size_t posicion_actual() const { return m_[pos_].posicion; }

 private:
  static bool es_conector(const Marcada& t) {
    if (t.token.tipo == Tipo::Flecha) return true;
    // The connector is "->" or one of the listed case forms of "a", "en" and "to".
    return t.token.tipo == Tipo::Nombre && es_uno_de(t.token.nombre, {"a", "A", "en", "En", "EN", "to", "TO"});
  }

  bool es(Tipo t, std::size_t at) const { return at < m_.size() && m_[at].token.tipo == t; }
  bool es(Tipo t) const { return es(t, pos_); }

  R envolver(auto nodo, std::size_t prof_hijo) {
    // The new node's height is one more than its tallest child. Exceeding the limit fails rather
    // than building the tree.
    const std::size_t prof = prof_hijo + 1;
    if (prof > kProfundidadMaxima) return falla(error::Desbordamiento{});
    return Nodo{Expr{std::move(nodo)}, prof};
  }

  // Counts one level of nesting for the duration of a recursive descent.
  struct Nivel {
    std::size_t& n;
    explicit Nivel(std::size_t& x) : n(++x) {}
    ~Nivel() { --n; }
  };
  // The nesting counter is separate from prof because parentheses recurse without adding a tree
  // level.
  bool demasiado_anidado() const { return anidamiento_ > kAnidamientoMaximo; }

  // Folds a left-associative chain, so "8 - 3 - 2" becomes (8 - 3) - 2. operador maps a token to
  // its operator, or to nothing to stop the loop. siguiente parses each operand at the next
  // tighter level.
  R binario(R (Parser::*siguiente)(), auto operador) {
    auto izq = (this->*siguiente)();
    if (!izq) return izq;
    while (pos_ < m_.size()) {
      const auto op = operador(m_[pos_]);
      if (!op) break;
      ++pos_;
      auto der = (this->*siguiente)();
      if (!der) return der;
      const std::size_t p = std::max(izq->prof, der->prof);
      izq = envolver(ast::Binaria{*op, ast::Caja(std::move(izq->e)), ast::Caja(std::move(der->e))}, p);
      if (!izq) return izq;
    }
    return izq;
  }

  R comparacion() {
    // Comparisons also chain left to right: "1 < 2 = 1" compares the result of 1 < 2 with 1.
    return binario(&Parser::suma, [](const Marcada& t) -> std::optional<ast::OpBin> {
      switch (t.token.tipo) {
        case Tipo::Igual: return ast::OpBin::Igual;
        case Tipo::Distinto: return ast::OpBin::Distinto;
        case Tipo::Menor: return ast::OpBin::Menor;
        case Tipo::MenorIgual: return ast::OpBin::MenorIgual;
        case Tipo::Mayor: return ast::OpBin::Mayor;
        case Tipo::MayorIgual: return ast::OpBin::MayorIgual;
        default: return std::nullopt;
      }
    });
  }

  R suma() {
    return binario(&Parser::producto, [](const Marcada& t) -> std::optional<ast::OpBin> {
      if (t.token.tipo == Tipo::Mas) return ast::OpBin::Suma;
      if (t.token.tipo == Tipo::Menos) return ast::OpBin::Resta;
      return std::nullopt;
    });
  }

  R producto() {
    // A '%' reaching this level was not taken as a percent by potencia, so it means modulo. The
    // words "de" and "of" multiply, so "20% de 50" parses as 20% * 50.
    return binario(&Parser::unario, [](const Marcada& t) -> std::optional<ast::OpBin> {
      switch (t.token.tipo) {
        case Tipo::Por: return ast::OpBin::Mult;
        case Tipo::Entre: return ast::OpBin::Div;
        case Tipo::Porcentaje: return ast::OpBin::Mod;
        case Tipo::Nombre:
          if (t.token.nombre == "de" || t.token.nombre == "of") return ast::OpBin::Mult;
          return std::nullopt;
        default: return std::nullopt;
      }
    });
  }

  R unario() {
    // Signs recurse, so "--3" is a minus inside a minus. The operand comes from unario, so '^'
    // binds tighter and "-2^2" parses as -(2^2).
    if (es(Tipo::Menos) || es(Tipo::Mas)) {
      const ast::OpUn op = es(Tipo::Menos) ? ast::OpUn::Menos : ast::OpUn::Mas;
      ++pos_;
      Nivel nivel(anidamiento_);
      if (demasiado_anidado()) return falla(error::Desbordamiento{});
      auto x = unario();
      if (!x) return x;
      return envolver(ast::Unaria{op, ast::Caja(std::move(x->e))}, x->prof);
    }
    return potencia();
  }

  bool es_nombre_de_unidad(const std::string& s) const {
    // A name counts as a unit if unidad::buscar knows it or if the catalog defines a unit with
    // that symbol.
    if (unidad::buscar(s)) return true;
    return std::any_of(cat_.definiciones.begin(), cat_.definiciones.end(),
                       [&](const Unidad& u) { return u.simbolo == s; });
  }

  // A unit written right after an operand; none (and nothing consumed) when there is none.
  std::optional<Unidad> sufijo_de_unidad() {
    // texto accumulates unit names, exponents and '*' or '/'. aceptado and fin snapshot it after
    // each complete unit, so a trailing operator is left alone. In "5 m/s^2" the whole "m/s^2" is
    // taken; in "5 m * x" only "m" is taken, and "* x" stays for producto.
    std::size_t i = pos_;
    std::string texto, aceptado;
    std::size_t fin = pos_;
    bool hallado = false;
    while (es(Tipo::Nombre, i) && es_nombre_de_unidad(m_[i].token.nombre)) {
      texto += m_[i].token.nombre;
      ++i;
      if (es(Tipo::Elevado, i)) {
        std::size_t j = i + 1;
        const bool menos = es(Tipo::Menos, j);
        if (menos) ++j;
        // Only an integer literal within the int32 range joins the unit, with -2147483648 allowed
        // only after a minus. Otherwise the '^' is left for potencia.
        if (es(Tipo::Numero, j) && m_[j].token.numero.is_integer()) {
          const auto v = m_[j].token.numero.to_i64();
          const std::int64_t lim = menos ? 2147483648LL : 2147483647LL;
          if (v && *v <= lim) {
            texto += menos ? "^-" : "^";
            texto += std::to_string(*v);
            i = j + 1;
          }
        }
      }
      aceptado = texto;
      fin = i;
      hallado = true;
      if (es(Tipo::Por, i)) {
        texto += "*";
        ++i;
      } else if (es(Tipo::Entre, i)) {
        texto += "/";
        ++i;
      } else {
        break;
      }
    }
    if (!hallado) return std::nullopt;
    auto u = unidad::parsear_con(aceptado, cat_);
    // If the collected text is not a valid unit, nothing is consumed and the names stay as
    // ordinary tokens.
    if (!u) return std::nullopt;
    pos_ = fin;
    return std::move(*u);
  }

  bool es_porcentaje() const {
    const std::size_t j = pos_ + 1;
    // A '%' is a percent when it ends the input, or when a connector word, "de" or "of" follows
    // it. It is also a percent when anything other than a number or '(' follows. So "50 % 3" is
    // modulo, while "50%" and "50% de 20" are percents.
    if (j >= m_.size()) return true;
    const lex::Token& t = m_[j].token;
    if (t.tipo == Tipo::Nombre)
      return es_uno_de(t.nombre, {"a", "A", "de", "of", "en", "to", "De", "En", "To", "EN", "TO"});
    return t.tipo != Tipo::Numero && t.tipo != Tipo::AbreParen;
  }

  R potencia() {
    auto a = atomo();
    if (!a) return a;
    if (es(Tipo::Nombre)) {
      if (auto u = sufijo_de_unidad()) {
        const auto* num = std::get_if<ast::Numero>(&a->e.nodo);
        // A pure numeric literal absorbs the unit, so "5 km" becomes a single Numero node. Any
        // other operand is multiplied by one of the unit, so "x km" becomes x * 1 km.
        if (num && num->valor.es_puro()) {
          auto v = valor::con_unidad(num->valor.magnitud, std::move(*u));
          if (!v) return falla(v.error());
          a = Nodo{Expr{ast::Numero{std::move(*v)}}, 1};
        } else {
          auto uno = valor::con_unidad(Magnitud::entero(1), std::move(*u));
          if (!uno) return falla(uno.error());
          a = envolver(
              ast::Binaria{ast::OpBin::Mult, ast::Caja(std::move(a->e)), ast::Caja(Expr{ast::Numero{std::move(*uno)}})},
              a->prof);
          if (!a) return a;
        }
      }
    }
    if (es(Tipo::Porcentaje) && es_porcentaje()) {
      ++pos_;
      a = envolver(ast::Unaria{ast::OpUn::Porcentaje, ast::Caja(std::move(a->e))}, a->prof);
      if (!a) return a;
    }
    if (es(Tipo::Elevado)) {
      ++pos_;
      Nivel nivel(anidamiento_);
      if (demasiado_anidado()) return falla(error::Desbordamiento{});
      // The exponent is parsed by unario, so "2^-1" works and "2^3^2" groups as 2^(3^2).
      auto b = unario();
      if (!b) return b;
      return envolver(ast::Binaria{ast::OpBin::Pot, ast::Caja(std::move(a->e)), ast::Caja(std::move(b->e))},
                      std::max(a->prof, b->prof));
    }
    return a;
  }

  R atomo() {
    if (pos_ >= m_.size()) return falla(error::SeEsperaba{texto_.size(), kUnaExpresion});
    const Marcada& t = m_[pos_];
    const std::size_t p = t.posicion;
    switch (t.token.tipo) {
      case Tipo::Numero: ++pos_; return Nodo{Expr{ast::Numero{Valor::puro(Magnitud::exacta(t.token.numero))}}, 1};
      case Tipo::Nombre: {
        // A name followed by '(' is a function call. Its name is resolved to the canonical one at
        // parse time, and an unknown name fails immediately. pos_ += 2 skips the name and the '('.
        if (es(Tipo::AbreParen, pos_ + 1)) {
          const auto canon = escalar::canonico(t.token.nombre);
          if (!canon) return falla(error::FuncionDesconocida{t.token.nombre});
          pos_ += 2;
          return argumentos(std::string(*canon), p);
        }
        ++pos_;
        // Constants are tried before variables, so a constant's name always wins over a variable
        // of the same name.
        if (auto c = escalar::constante(t.token.nombre)) return Nodo{Expr{ast::Numero{*c}}, 1};
        return Nodo{Expr{ast::Variable{t.token.nombre}}, 1};
      }
      case Tipo::AbreParen: {
        ++pos_;
        Nivel nivel(anidamiento_);
        if (demasiado_anidado()) return falla(error::Desbordamiento{});
        // Inside parentheses, parsing restarts at comparacion, so a unit connector is not accepted
        // there. The inner node is returned as is, so parentheses add no tree height.
        auto e = comparacion();
        if (!e) return e;
        // The error points at the opening parenthesis.
        if (!es(Tipo::CierraParen)) return falla(error::ParentesisSinCerrar{p});
        ++pos_;
        return e;
      }
      default: return falla(error::SeEsperaba{p, kOperando});
    }
  }

  R argumentos(std::string nombre, std::size_t p) {
    Nivel nivel(anidamiento_);
    if (demasiado_anidado()) return falla(error::Desbordamiento{});
    std::vector<Expr> args;
    // prof starts at 0, so a call with no arguments still gets height 1 from envolver.
    std::size_t prof = 0;
    if (es(Tipo::CierraParen)) {
      ++pos_;
    } else {
      while (true) {
        // Each argument is parsed from the conversion level; arguments are separated by Coma
        // tokens, which are ',' or ';'.
        auto a = conversion();
        if (!a) return a;
        prof = std::max(prof, a->prof);
        args.push_back(std::move(a->e));
        if (es(Tipo::Coma)) {
          ++pos_;
        } else if (es(Tipo::CierraParen)) {
          ++pos_;
          break;
        } else {
          // A token that is neither a separator nor ')' is reported at the function name's offset.
          return falla(error::ParentesisSinCerrar{p});
        }
      }
    }
    return envolver(ast::Llamada{std::move(nombre), std::move(args)}, prof);
  }

  std::string_view texto_;
  const std::vector<Marcada>& m_;
  const Catalogo& cat_;
  std::size_t pos_ = 0;
  std::size_t anidamiento_ = 0;
};

}  // namespace

std::expected<Expr, ErrorTallun> parsear_con(std::string_view texto, const Catalogo& catalogo) {
  auto marcadas = lex::lexear(texto);
  if (!marcadas) return std::unexpected(marcadas.error());
  Parser p(texto, *marcadas, catalogo);
  auto e = p.conversion();
  if (!e) return std::unexpected(e.error());
  // Tokens left after a complete expression are reported at the first unused one.
  if (!p.terminado()) return std::unexpected(ErrorTallun(error::TextoSobrante{p.posicion_actual()}));
  return std::move(e->e);
}

std::expected<Expr, ErrorTallun> parsear(std::string_view texto) { return parse::parsear_con(texto, Catalogo{}); }

}  // namespace tallun_expr::parse
