/*
 * Serializes board identifiers and elements with the compact writer and reads them back. encode
 * writes the variant tag as a varint, then each field in a fixed order per variant. decode
 * switches on the tag and reads the same fields in the same order through the overloaded leer
 * helpers, so a change to one side's field order must be mirrored on the other. Optional colours
 * carry a one-byte presence flag before their four bytes, and a failed decode leaves its output
 * untouched.
 */
#include "slatev_core/elemento.hpp"

namespace slatev_core {

namespace {

using base::compact::Reader;
using base::compact::Writer;

void punto(Writer& w, Punto p) {
  w.f32(p.x);
  w.f32(p.y);
}
// A colour is written as flag 0 alone, or as flag 1 followed by its four bytes; the reader below
// accepts only these two flags.
void color(Writer& w, const std::optional<Color>& c) {
  if (!c) {
    w.u8(0);
    return;
  }
  w.u8(1);
  w.bytes(*c);
}

// Readers that leave `out` alone and return false on failure.
bool leer(Reader& r, float& out) {
  auto v = r.f32();
  if (v) out = *v;
  return v.has_value();
}
bool leer(Reader& r, Punto& out) { return leer(r, out.x) && leer(r, out.y); }
bool leer(Reader& r, std::string& out) {
  auto t = r.text();
  if (t) out.assign(*t);
  return t.has_value();
}
bool leer(Reader& r, std::optional<Color>& out) {
  auto flag = r.u8();
  // A flag above 1 is malformed rather than read as present.
  if (!flag || *flag > 1) return false;
  if (*flag == 0) {
    out.reset();
    return true;
  }
  auto b = r.bytes(4);
  if (!b) return false;
  Color c;
  std::copy(b->begin(), b->end(), c.begin());
  out = c;
  return true;
}
bool leer(Reader& r, std::vector<Punto>& out) {
  auto n = r.varint_u64();
  // Eight bytes per point: a count the input cannot hold fails before anything is reserved.
  if (!n || *n > r.remaining() / 8) return false;
  out.resize(static_cast<std::size_t>(*n));
  for (Punto& p : out)
    if (!leer(r, p)) return false;
  return true;
}

// Folds over &&, so fields are read left to right and reading stops at the first failure. Each
// decode case assigns out only after every field succeeds.
template <class... T>
bool leer_todo(Reader& r, T&... campos) {
  return (leer(r, campos) && ...);
}

}  // namespace

void encode(Writer& w, const Id& id) {
  w.varint(id.actor);
  w.varint(id.secuencia);
}

bool decode(Reader& r, Id& out) {
  auto a = r.varint_u64();
  // The sequence is read only when the actor was read, and out is assigned only when both succeed.
  auto s = a ? r.varint_u64() : std::nullopt;
  if (!s) return false;
  out = {*a, *s};
  return true;
}

void encode(Writer& w, const Elemento& e) {
  // The tag is the variant index, so the case numbers in decode follow the order of the Elemento
  // alternatives.
  w.varint(e.index());
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Trazo>) {
          w.varint(v.puntos.size());
          for (Punto p : v.puntos) punto(w, p);
          color(w, v.color);
          w.f32(v.grosor);
        } else if constexpr (std::is_same_v<T, Texto>) {
          punto(w, v.pos);
          w.text(v.texto);
          w.f32(v.tam);
          color(w, v.color);
        } else if constexpr (std::is_same_v<T, Flecha>) {
          punto(w, v.desde);
          punto(w, v.hasta);
          color(w, v.color);
          w.f32(v.grosor);
        } else if constexpr (std::is_same_v<T, Rectangulo>) {
          // Rectangles store their corner and size as four bare floats, not as points.
          for (float f : {v.x, v.y, v.ancho, v.alto}) w.f32(f);
          color(w, v.color);
          w.f32(v.grosor);
          color(w, v.relleno);
        } else if constexpr (std::is_same_v<T, Elipse>) {
          punto(w, v.centro);
          punto(w, v.radios);
          color(w, v.color);
          w.f32(v.grosor);
          color(w, v.relleno);
        } else {
          // The remaining alternative is Funcion: its text first, then five floats with the
          // origin's two coordinates between x_max and escala.
          w.text(v.formula);
          for (float f : {v.x_min, v.x_max, v.origen.x, v.origen.y, v.escala}) w.f32(f);
          color(w, v.color);
        }
      },
      e);
}

bool decode(Reader& r, Elemento& out) {
  // Read as 32 bits; any tag beyond the six known variants falls to default and fails.
  auto n = r.varint_u32();
  if (!n) return false;
  switch (*n) {
    case 0: {
      Trazo t;
      if (!leer_todo(r, t.puntos, t.color, t.grosor)) return false;
      out = std::move(t);
      return true;
    }
    case 1: {
      Texto t;
      if (!leer_todo(r, t.pos, t.texto, t.tam, t.color)) return false;
      out = std::move(t);
      return true;
    }
    case 2: {
      Flecha f;
      if (!leer_todo(r, f.desde, f.hasta, f.color, f.grosor)) return false;
      out = f;
      return true;
    }
    case 3: {
      Rectangulo x;
      if (!leer_todo(r, x.x, x.y, x.ancho, x.alto, x.color, x.grosor, x.relleno)) return false;
      out = x;
      return true;
    }
    case 4: {
      Elipse x;
      if (!leer_todo(r, x.centro, x.radios, x.color, x.grosor, x.relleno)) return false;
      out = x;
      return true;
    }
    case 5: {
      Funcion f;
      if (!leer_todo(r, f.formula, f.x_min, f.x_max, f.origen, f.escala, f.color)) return false;
      out = std::move(f);
      return true;
    }
    default: return false;
  }
}

}  // namespace slatev_core
