/*
 * Computes the geometry of board elements in screen floats. caja builds each variant's bounding
 * box: it widens strokes and arrows by half their width and estimates the size of text and plots.
 * centro and the default branch of contiene build on that box, while strokes and arrows are
 * hit-tested against their segments. trasladar and recolorear return modified copies and leave the
 * input unchanged.
 */
#include "slatev_core/geom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text.hpp"

namespace slatev_core::geom {

namespace {

// Projects p onto segment ab, clamps the projection to the segment and returns the distance to
// that closest point. For a=(0,0), b=(10,0) and p=(15,3), s=1.5 is clamped to 1, so the distance
// is √34 ≈ 5.83.
float distancia_segmento(Punto p, Punto a, Punto b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float l = dx * dx + dy * dy;
  float qx = a.x, qy = a.y;
  // Written as a negated comparison so that a NaN squared length also falls back to the distance
  // from a; a degenerate segment is measured as a point.
  if (!(l <= 1.1920929e-7f)) {
    float s = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l;
    s = std::clamp(s, 0.0f, 1.0f);
    qx = a.x + s * dx;
    qy = a.y + s * dy;
  }
  const float ex = p.x - qx, ey = p.y - qy;
  return std::sqrt(ex * ex + ey * ey);
}

std::size_t caracteres(std::string_view s) {
  std::size_t n = 0;
  // Counts code points, not bytes; i advances by each one's encoded length.
  for (std::size_t i = 0; i < s.size(); ++n) (void)base::next_code_point(s, i);
  return n;
}

Punto mas(Punto p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

}  // namespace

Caja caja(const Elemento& e) {
  if (const auto* t = std::get_if<Trazo>(&e)) {
    if (t->puntos.empty()) return {};
    constexpr float inf = std::numeric_limits<float>::infinity();
    float x0 = inf, y0 = inf, x1 = -inf, y1 = -inf;
    for (Punto p : t->puntos) {  // fmin and fmax skip a NaN coordinate
      x0 = std::fmin(x0, p.x);
      y0 = std::fmin(y0, p.y);
      x1 = std::fmax(x1, p.x);
      y1 = std::fmax(y1, p.y);
    }
    const float w = t->grosor;
    // For example, points (0,0) and (10,4) with grosor 2 give {-1, -1, 12, 6}.
    return {x0 - w / 2, y0 - w / 2, x1 - x0 + w, y1 - y0 + w};
  }
  if (const auto* t = std::get_if<Texto>(&e))
    return {t->pos.x, t->pos.y, static_cast<float>(caracteres(t->texto)) * t->tam * 0.55f, t->tam * 1.25f};
  if (const auto* f = std::get_if<Flecha>(&e)) {
    const float w = f->grosor;
    return {std::min(f->desde.x, f->hasta.x) - w / 2, std::min(f->desde.y, f->hasta.y) - w / 2,
            std::abs(f->desde.x - f->hasta.x) + w, std::abs(f->desde.y - f->hasta.y) + w};
  }
  if (const auto* r = std::get_if<Rectangulo>(&e)) return {r->x, r->y, r->ancho, r->alto};
  if (const auto* el = std::get_if<Elipse>(&e))
    return {el->centro.x - el->radios.x, el->centro.y - el->radios.y, 2 * el->radios.x, 2 * el->radios.y};
  const auto& f = std::get<Funcion>(e);
  // The half width spans the x range at the plot's scale plus 12, and the fixed height of 160 is
  // centred on the origin. A range of -5 to 5 at scale 30 gives h = 162, so the box is 324 by 160.
  const float h = std::abs(f.x_max - f.x_min) * 0.5f * f.escala + 12;
  return {f.origen.x - h, f.origen.y - 80, 2 * h, 160};
}

Punto centro(const Elemento& e) {
  const Caja c = caja(e);
  return {c.x + c.ancho * 0.5f, c.y + c.alto * 0.5f};
}

bool contiene(const Elemento& e, float x, float y, float tol) {
  const Punto p{x, y};
  if (const auto* t = std::get_if<Trazo>(&e)) {
    const float lim = tol + t->grosor * 0.5f;
    // A one-point stroke is hit by its distance to that point. An empty stroke matches nothing,
    // since the loop never runs.
    if (t->puntos.size() == 1) return distancia_segmento(p, t->puntos[0], t->puntos[0]) <= lim;
    for (std::size_t i = 1; i < t->puntos.size(); ++i)
      if (distancia_segmento(p, t->puntos[i - 1], t->puntos[i]) <= lim) return true;
    return false;
  }
  if (const auto* f = std::get_if<Flecha>(&e))
    return distancia_segmento(p, f->desde, f->hasta) <= tol + f->grosor * 0.5f;
  const Caja c = caja(e);
  // Inclusive on all edges, with tol added on each side.
  return c.x - tol <= x && x <= c.x + c.ancho + tol && c.y - tol <= y && y <= c.y + c.alto + tol;
}

Elemento trasladar(const Elemento& e, float dx, float dy) {
  Elemento out = e;
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Trazo>) {
          for (Punto& p : v.puntos) p = mas(p, dx, dy);
        } else if constexpr (std::is_same_v<T, Texto>) {
          v.pos = mas(v.pos, dx, dy);
        } else if constexpr (std::is_same_v<T, Flecha>) {
          v.desde = mas(v.desde, dx, dy);
          v.hasta = mas(v.hasta, dx, dy);
        } else if constexpr (std::is_same_v<T, Rectangulo>) {
          v.x += dx;
          v.y += dy;
        } else if constexpr (std::is_same_v<T, Elipse>) {
          v.centro = mas(v.centro, dx, dy);
        } else {
          v.origen = mas(v.origen, dx, dy);
        }
      },
      out);
  return out;
}

Elemento recolorear(const Elemento& e, std::optional<Color> color) {
  Elemento out = e;
  // Every alternative has a color member, which this assignment replaces.
  std::visit([&](auto& v) { v.color = color; }, out);
  return out;
}

}  // namespace slatev_core::geom
