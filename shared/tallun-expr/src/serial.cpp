/*
 * Converts the library's types to and from base::json Values. Enumerations are written as a
 * one-key object {"Variant": payload}, and decimals as text. Readers check the shape at each level
 * and return errors that name the expected type. Dimension, Factor, Unidad and Valor are read with
 * json::StructReader, whose callback receives each field's index in its FieldSpec array. Expr is
 * written through a streaming json::Writer, read back from a parsed Value by expr_desde, and nests
 * its own variant encoding recursively.
 */
#include "tallun_expr/serial.hpp"

#include <array>

namespace tallun_expr::serial {

namespace json = base::json;
using decimal96::Decimal;

namespace {

// Decimals travel as their plain text, so that the scale survives ("2.50").
Value decimal_json(const Decimal& d) { return Value(d.to_string()); }

std::expected<Decimal, Error> decimal_desde(const Value& v) {
  // Only a string is accepted, and it must parse as a decimal; both failures name "a decimal
  // text".
  if (!v.is_string()) return std::unexpected(json::invalid_type(v, "a decimal text"));
  auto d = Decimal::parse(v.as_string());
  if (!d) return std::unexpected(json::invalid_value(v, "a decimal text"));
  return *d;
}

Value variante(std::string_view nombre, Value payload) {
  json::Object o;
  o.push_back(json::Member{std::string(nombre), std::move(payload), {}});
  return Value(std::move(o));
}

// An enumeration written as {"Variante": payload}; anything but an object or a text is refused
// with the enumeration's name.
std::expected<json::Variant, Error> leer_variante(const Value& v, std::string_view enum_name,
                                                  std::span<const std::string_view> nombres) {
  // A plain string passes this check, but the later payload test refuses it, because each
  // enumeration read here carries a payload.
  if (!v.is_object() && !v.is_string()) return std::unexpected(json::invalid_type(v, "enum " + std::string(enum_name)));
  auto var = json::read_variant(v, nombres);
  if (!var) return std::unexpected(var.error());
  if (!var->payload) return std::unexpected(json::invalid_type(v, "enum " + std::string(enum_name)));
  return *var;
}

constexpr std::array<std::string_view, 9> kCamposDimension = {"moneda", "m", "kg", "s", "A", "K", "mol", "cd", "bit"};

}  // namespace

Value a_json(const Moneda& m) {
  json::Array bytes;
  // A Moneda is written as a one-element array that holds the array of its four code bytes.
  for (std::uint8_t b : m.codigo_bytes) bytes.emplace_back(b);
  json::Array tuple;
  tuple.emplace_back(std::move(bytes));
  return Value(std::move(tuple));
}

std::expected<Moneda, Error> moneda_desde(const Value& v) {
  // The reader accepts exactly that nesting, four elements, each read as a uint8_t.
  if (!v.is_array() || v.as_array().size() != 1 || !v.as_array()[0].is_array())
    return std::unexpected(json::invalid_type(v, "tuple struct Moneda"));
  const json::Array& bytes = v.as_array()[0].as_array();
  if (bytes.size() != 4) return std::unexpected(json::invalid_value(v.as_array()[0], "an array of length 4"));
  Moneda m;
  for (std::size_t i = 0; i < 4; ++i) {
    auto b = json::read_integer<std::uint8_t>(bytes[i]);
    if (!b) return std::unexpected(b.error());
    m.codigo_bytes[i] = *b;
  }
  return m;
}

Value a_json(const Dimension& d) {
  json::Object o;
  // The currency is written as null when absent. The eight exponents follow under the names in
  // kCamposDimension after "moneda", in the order exponentes() returns them.
  o.push_back({"moneda", d.moneda ? a_json(*d.moneda) : Value(nullptr), {}});
  const auto e = d.exponentes();
  for (std::size_t i = 0; i < 8; ++i)
    o.push_back({std::string(kCamposDimension[i + 1]), Value(static_cast<int>(e[i])), {}});
  return Value(std::move(o));
}

std::expected<Dimension, Error> dimension_desde(const Value& v) {
  static constexpr std::array<json::FieldSpec, 9> campos = {{{"moneda", true},
                                                             {"m", true},
                                                             {"kg", true},
                                                             {"s", true},
                                                             {"A", true},
                                                             {"K", true},
                                                             {"mol", true},
                                                             {"cd", true},
                                                             {"bit", true}}};
  std::optional<Moneda> moneda;
  std::array<std::int8_t, 8> e{};
  auto r =
      json::StructReader("Dimension", campos).read(v, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
        // Index 0 is the optional currency; indices 1 to 8 fill exponent slots 0 to 7, each as an
        // int8_t.
        if (i == 0) {
          auto m = json::read_optional(f, moneda_desde);
          if (!m) return std::unexpected(m.error());
          moneda = *m;
          return {};
        }
        auto x = json::read_integer<std::int8_t>(f);
        if (!x) return std::unexpected(x.error());
        e[i - 1] = *x;
        return {};
      });
  if (!r) return std::unexpected(r.error());
  return Dimension::con_exponentes(e, moneda);
}

Value a_json(const Magnitud& m) {
  // An exact magnitude is stored as decimal text and an approximate one as a JSON number.
  if (const Decimal* d = m.decimal()) return variante("Exacta", decimal_json(*d));
  return variante("Aproximada", Value(*m.doble()));
}

std::expected<Magnitud, Error> magnitud_desde(const Value& v) {
  static constexpr std::array<std::string_view, 2> nombres = {"Exacta", "Aproximada"};
  auto var = leer_variante(v, "Magnitud", nombres);
  if (!var) return std::unexpected(var.error());
  // Index 0 is Exacta, whose payload must be decimal text; any other index is Aproximada, read as
  // a double.
  if (var->index == 0) {
    auto d = decimal_desde(*var->payload);
    if (!d) return std::unexpected(d.error());
    return Magnitud::exacta(*d);
  }
  auto x = json::read_f64(*var->payload);
  if (!x) return std::unexpected(x.error());
  return Magnitud::aproximada(*x);
}

Value a_json(const Factor& f) {
  if (const unidad::Exacto* e = f.exacto()) {
    json::Object o;
    o.push_back({"numerador", decimal_json(e->numerador), {}});
    o.push_back({"denominador", decimal_json(e->denominador), {}});
    return variante("Exacto", Value(std::move(o)));
  }
  return variante("Aproximado", Value(*f.aproximado()));
}

std::expected<Factor, Error> factor_desde(const Value& v) {
  static constexpr std::array<std::string_view, 2> nombres = {"Exacto", "Aproximado"};
  auto var = leer_variante(v, "Factor", nombres);
  if (!var) return std::unexpected(var.error());
  // Index 1 is Aproximado, a bare number. Otherwise the payload is an object with numerador and
  // denominador as decimal text.
  if (var->index == 1) {
    auto x = json::read_f64(*var->payload);
    if (!x) return std::unexpected(x.error());
    return Factor::aproximado(*x);
  }
  static constexpr std::array<json::FieldSpec, 2> campos = {{{"numerador", true}, {"denominador", true}}};
  Decimal n, d;
  auto r = json::StructReader("variant Factor::Exacto", campos)
               .read(*var->payload, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
                 auto x = decimal_desde(f);
                 if (!x) return std::unexpected(x.error());
                 (i == 0 ? n : d) = *x;
                 return {};
               });
  if (!r) return std::unexpected(r.error());
  return Factor::exacto(n, d);
}

Value a_json(const Unidad& u) {
  json::Object o;
  o.push_back({"simbolo", Value(u.simbolo), {}});
  o.push_back({"factor", a_json(u.factor), {}});
  o.push_back({"desplazamiento", decimal_json(u.desplazamiento), {}});
  o.push_back({"dimension", a_json(u.dimension), {}});
  // Every Unidad is written as the "Propia" variant, and the reader accepts only that variant,
  // reporting errors under the enumeration name "EnDisco".
  return variante("Propia", Value(std::move(o)));
}

std::expected<Unidad, Error> unidad_desde(const Value& v) {
  static constexpr std::array<std::string_view, 1> nombres = {"Propia"};
  auto var = leer_variante(v, "EnDisco", nombres);
  if (!var) return std::unexpected(var.error());
  static constexpr std::array<json::FieldSpec, 4> campos = {
      {{"simbolo", true}, {"factor", true}, {"desplazamiento", true}, {"dimension", true}}};
  Unidad u;
  auto r = json::StructReader("variant EnDisco::Propia", campos)
               .read(*var->payload, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
                 // Cases 0 to 3 follow the campos order: symbol, factor, offset and dimension.
                 switch (i) {
                   case 0: {
                     auto s = json::read_string(f);
                     if (!s) return std::unexpected(s.error());
                     u.simbolo = *s;
                     return {};
                   }
                   case 1: {
                     auto x = factor_desde(f);
                     if (!x) return std::unexpected(x.error());
                     u.factor = *x;
                     return {};
                   }
                   case 2: {
                     auto x = decimal_desde(f);
                     if (!x) return std::unexpected(x.error());
                     u.desplazamiento = *x;
                     return {};
                   }
                   default: {
                     auto x = dimension_desde(f);
                     if (!x) return std::unexpected(x.error());
                     u.dimension = *x;
                     return {};
                   }
                 }
               });
  if (!r) return std::unexpected(r.error());
  return u;
}

Value a_json(const Valor& v) {
  json::Object o;
  // A missing presentation unit is written as null.
  o.push_back({"presentacion", v.presentacion ? a_json(*v.presentacion) : Value(nullptr), {}});
  o.push_back({"magnitud", a_json(v.magnitud), {}});
  o.push_back({"dimension", a_json(v.dimension), {}});
  return Value(std::move(o));
}

std::expected<Valor, Error> valor_desde(const Value& v) {
  static constexpr std::array<json::FieldSpec, 3> campos = {
      {{"presentacion", true}, {"magnitud", true}, {"dimension", true}}};
  Valor out;
  auto r =
      json::StructReader("Valor", campos).read(v, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
        if (i == 0) {
          auto u = json::read_optional(f, unidad_desde);
          if (!u) return std::unexpected(u.error());
          out.presentacion = *u;
        } else if (i == 1) {
          auto m = magnitud_desde(f);
          if (!m) return std::unexpected(m.error());
          out.magnitud = *m;
        } else {
          auto d = dimension_desde(f);
          if (!d) return std::unexpected(d.error());
          out.dimension = *d;
        }
        return {};
      });
  if (!r) return std::unexpected(r.error());
  // A stored value must keep the invariants of a computed one.
  if (out.presentacion && !(out.presentacion->dimension == out.dimension))
    return std::unexpected(json::error_after(v, "presentation unit of another dimension"));
  // A presentation in the base unit is dropped, so such JSON reads back the same as a value with
  // no presentation.
  if (out.presentacion && out.presentacion->es_base()) out.presentacion.reset();
  return out;
}

std::string escribir(const Valor& v) { return json::to_string(a_json(v)); }

namespace {

// These arrays are indexed by enumerator or variant index, so their order must match ast::OpBin,
// ast::OpUn and the alternatives of Expr::nodo.
constexpr std::array<std::string_view, 12> kOpBin = {"Suma",  "Resta",    "Mult",  "Div",        "Mod",   "Pot",
                                                     "Igual", "Distinto", "Menor", "MenorIgual", "Mayor", "MayorIgual"};
constexpr std::array<std::string_view, 3> kOpUn = {"Menos", "Mas", "Porcentaje"};
constexpr std::array<std::string_view, 6> kExpr = {"Numero", "Variable", "Unaria", "Binaria", "Llamada", "En"};

template <class Op, std::size_t N>
std::expected<Op, Error> leer_op(const Value& v, std::string_view nombre,
                                 const std::array<std::string_view, N>& nombres) {
  if (!v.is_object() && !v.is_string()) return std::unexpected(json::invalid_type(v, "enum " + std::string(nombre)));
  auto i = json::read_unit_variant(v, nombres);
  if (!i) return std::unexpected(i.error());
  // The variant's position in nombres is cast straight to the enumeration.
  return static_cast<Op>(*i);
}

void escribir_expr(const Expr& e, json::Writer& w) {
  w.begin_object();
  // The key is the name of the active alternative. The payload then depends on it: Numero holds a
  // Valor object, Variable a string, Unaria [op, expr], Binaria [op, left, right], Llamada [name,
  // [arguments]], and En [expr, unit].
  w.key(kExpr[e.nodo.index()]);
  if (const auto* n = std::get_if<ast::Numero>(&e.nodo)) {
    w.value(a_json(n->valor));
  } else if (const auto* v = std::get_if<ast::Variable>(&e.nodo)) {
    w.string(v->nombre);
  } else if (const auto* u = std::get_if<ast::Unaria>(&e.nodo)) {
    w.begin_array();
    w.string(kOpUn[static_cast<std::size_t>(u->op)]);
    escribir_expr(*u->operando, w);
    w.end_array();
  } else if (const auto* b = std::get_if<ast::Binaria>(&e.nodo)) {
    w.begin_array();
    w.string(kOpBin[static_cast<std::size_t>(b->op)]);
    escribir_expr(*b->izquierda, w);
    escribir_expr(*b->derecha, w);
    w.end_array();
  } else if (const auto* l = std::get_if<ast::Llamada>(&e.nodo)) {
    w.begin_array();
    w.string(l->nombre);
    w.begin_array();
    for (const Expr& a : l->argumentos) escribir_expr(a, w);
    w.end_array();
    w.end_array();
  } else {
    const auto& en = std::get<ast::En>(e.nodo);
    w.begin_array();
    escribir_expr(*en.expresion, w);
    w.value(a_json(en.unidad));
    w.end_array();
  }
  w.end_object();
}

// The elements of a tuple variant, refused with its name when the shape differs.
std::expected<const json::Array*, Error> tupla(const Value& v, std::string_view variante, std::size_t n) {
  const std::string nombre = "tuple variant Expr::" + std::string(variante);
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, nombre));
  const json::Array& a = v.as_array();
  // Too few elements is reported after the value. Too many is reported at the first extra element.
  if (a.size() < n)
    return std::unexpected(json::error_after(v, "invalid length " + std::to_string(a.size()) + ", expected " + nombre +
                                                    " with " + std::to_string(n) + " elements"));
  // An array with exactly n elements passes, and a pointer to it is returned.
  if (a.size() > n) return std::unexpected(json::error_at(a[n], "trailing characters"));
  return &a;
}

}  // namespace

Value a_json(ast::OpBin op) { return Value(kOpBin[static_cast<std::size_t>(op)]); }
Value a_json(ast::OpUn op) { return Value(kOpUn[static_cast<std::size_t>(op)]); }

std::expected<ast::OpBin, Error> opbin_desde(const Value& v) { return leer_op<ast::OpBin>(v, "OpBin", kOpBin); }
std::expected<ast::OpUn, Error> opun_desde(const Value& v) { return leer_op<ast::OpUn>(v, "OpUn", kOpUn); }

std::string escribir(const Expr& e) {
  json::Writer w;
  escribir_expr(e, w);
  return w.take();
}

std::expected<Expr, Error> expr_desde(const Value& v) {
  auto var = leer_variante(v, "Expr", kExpr);
  if (!var) return std::unexpected(var.error());
  const Value& p = *var->payload;
  // Each case expects the payload shape that escribir_expr writes for the same index. Nested
  // expressions are read by calling expr_desde again.
  switch (var->index) {
    case 0: {
      auto x = BASE_TRY(valor_desde(p));
      return Expr{ast::Numero{std::move(x)}};
    }
    case 1: {
      auto x = BASE_TRY(json::read_string(p));
      return Expr{ast::Variable{std::move(x)}};
    }
    case 2: {
      const json::Array& a = *BASE_TRY(tupla(p, "Unaria", 2));
      auto op = BASE_TRY(opun_desde(a[0]));
      auto x = BASE_TRY(expr_desde(a[1]));
      return Expr{ast::Unaria{op, ast::Caja(std::move(x))}};
    }
    case 3: {
      const json::Array& a = *BASE_TRY(tupla(p, "Binaria", 3));
      auto op = BASE_TRY(opbin_desde(a[0]));
      auto l = BASE_TRY(expr_desde(a[1]));
      auto r = BASE_TRY(expr_desde(a[2]));
      return Expr{ast::Binaria{op, ast::Caja(std::move(l)), ast::Caja(std::move(r))}};
    }
    case 4: {
      const json::Array& a = *BASE_TRY(tupla(p, "Llamada", 2));
      auto nombre = BASE_TRY(json::read_string(a[0]));
      // The arguments must be an array, each element read as an Expr.
      auto args = BASE_TRY(json::read_vec(a[1], expr_desde));
      return Expr{ast::Llamada{std::move(nombre), std::move(args)}};
    }
    default: {
      const json::Array& a = *BASE_TRY(tupla(p, "En", 2));
      auto x = BASE_TRY(expr_desde(a[0]));
      auto u = BASE_TRY(unidad_desde(a[1]));
      return Expr{ast::En{ast::Caja(std::move(x)), std::move(u)}};
    }
  }
}

// Parses the JSON text, then reads it as an Expr with expr_desde.
std::expected<Expr, Error> leer_expr(std::string_view texto) { return json::read_text(texto, expr_desde); }

std::expected<Valor, Error> leer_valor(std::string_view texto) { return json::read_text(texto, valor_desde); }

}  // namespace tallun_expr::serial
