/*
 * Implements subjective-logic opinions and their errors. nueva and vacua validate their inputs and
 * return an Error, while fusionar, fusionar_muchas and descontar assume already valid opinions.
 * The only failure path in fusionar goes through invariante_rota, which aborts. Error's two
 * renderings differ only in how numbers appear: display prints base::display_f32 text, and debug
 * forces a ".0" onto finite whole numbers. Opinion's JSON reader works the same way as the ones in
 * asercion.cpp.
 */
#include "evrik_core/opinion.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/float32_text.hpp"

namespace evrik_core {

namespace {

// Appends ".0" when the text has no point, so 0 becomes "0.0" and 1 becomes "1.0"; non-finite
// values such as NaN are left as they are.
std::string debug_f32(float v) {
  std::string s = base::display_f32(v);
  if (std::isfinite(v) && s.find('.') == std::string::npos) s += ".0";
  return s;
}

bool en_rango(float x) { return x >= 0.0f && x <= 1.0f; }  // false for NaN

}  // namespace

std::string Error::display() const {
  if (const auto* e = std::get_if<ConfianzaFueraDeRango>(&value_))
    return fmt::format("confianza fuera de rango [0,1]: {}", base::display_f32(e->valor));
  return fmt::format("opinion no normalizada: b+d+u = {} (esperado 1.0 ± ε)",
                     base::display_f32(std::get<OpinionNoNormalizada>(value_).suma));
}

std::string Error::debug() const {
  if (const auto* e = std::get_if<ConfianzaFueraDeRango>(&value_))
    return fmt::format("ConfianzaFueraDeRango({})", debug_f32(e->valor));
  return fmt::format("OpinionNoNormalizada({})", debug_f32(std::get<OpinionNoNormalizada>(value_).suma));
}

// Uses the %.*s format because a string_view need not be null-terminated. The stream is flushed
// before abort, so the message is not lost.
void invariante_rota(std::string_view mensaje, std::string_view detalle) {
  if (detalle.empty())
    std::fprintf(stderr, "%.*s\n", static_cast<int>(mensaje.size()), mensaje.data());
  else
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(mensaje.size()), mensaje.data(),
                 static_cast<int>(detalle.size()), detalle.data());
  std::fflush(stderr);
  std::abort();
}

std::expected<Opinion, Error> Opinion::nueva(float b, float d, float u, float a) {
  // Checks run in the order b, d, u, a, and the first value out of range is the one reported; NaN
  // fails en_rango, so it counts as out of range.
  for (float x : {b, d, u, a})
    if (!en_rango(x)) return std::unexpected(Error(Error::ConfianzaFueraDeRango{x}));
  // The sum is formed as (b + d) + u, the fixed order the header promises. For example, (0.5, 0.5,
  // 0.00005) sums to about 1.00005, which lies within 1e-4, so it is kept as given.
  const float s = (b + d) + u;
  if (std::fabs(s - 1.0f) > 1e-4f) return std::unexpected(Error(Error::OpinionNoNormalizada{s}));
  return Opinion{b, d, u, a};
}

std::expected<Opinion, Error> Opinion::vacua(float a) {
  if (!en_rango(a)) return std::unexpected(Error(Error::ConfianzaFueraDeRango{a}));
  return Opinion{0.0f, 0.0f, 1.0f, a};
}

Opinion Opinion::fusionar(const Opinion& x, const Opinion& y) {
  // k is 0 only when both uncertainties are 0. Example: u = 0.2 and 0.2 give k = 0.4 − 0.04 =
  // 0.36, so b = (0.12 + 0.12) / 0.36 ≈ 0.6667 and u = 0.04 / 0.36 ≈ 0.1111.
  const float k = (x.u + y.u) - x.u * y.u;
  const float a = (x.a + y.a) * 0.5f;
  if (k >= 1e-6f) {
    const float b = (y.b * x.u + x.b * y.u) / k;
    const float d = (y.d * x.u + x.d * y.u) / k;
    const float u = (x.u * y.u) / k;
    // Dividing by t brings the float sum back to exactly 1 after rounding.
    const float t = (b + d) + u;
    return Opinion{b / t, d / t, u / t, a};
  }
  // Both dogmatic: the mean of the two, renormalised without uncertainty.
  const float mb = (x.b + y.b) * 0.5f;
  const float md = (x.d + y.d) * 0.5f;
  const float m = mb + md;
  // A NaN sum is still divided through, so the NaN carries into the result instead of producing a
  // vacuous opinion. When both belief and disbelief are near 0, the result falls through to vacua.
  if (m >= 1e-6f || std::isnan(m)) return Opinion{mb / m, md / m, 0.0f, a};
  auto v = vacua(a);
  // vacua fails only if the averaged base rate is outside [0, 1] or is NaN; in that case the
  // program stops.
  if (!v) invariante_rota("base_rate ∈ [0,1]", v.error().display());
  return *v;
}

Opinion Opinion::fusionar_muchas(std::span<const Opinion> opiniones) {
  // With no input, the result is the vacuous opinion with base rate 0.5.
  if (opiniones.empty()) return Opinion{0.0f, 0.0f, 1.0f, 0.5f};
  Opinion acc = opiniones.front();
  // Because each step averages base rates pairwise, later opinions weigh more. Base rates 0, 1, 1
  // give 0.5 and then 0.75.
  for (std::size_t i = 1; i < opiniones.size(); ++i) acc = fusionar(acc, opiniones[i]);
  return acc;
}

Opinion Opinion::descontar(const Opinion& x, float t) {
  // t is clamped to [0, 1], so t = −1 behaves like 0 and t = 2 behaves like 1.
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  // For a normalised x, the sum stays 1, because t(b + d + u) + (1 − t) = 1. For example, t = 0.5
  // on (0.6, 0.2, 0.2) gives (0.3, 0.1, 0.6).
  return Opinion{t * x.b, t * x.d, (1.0f - t) + t * x.u, x.a};
}

void Opinion::write_json(base::json::Writer& w) const {
  w.begin_object();
  w.key("b");
  w.number(base::f32_for_text(b));
  w.key("d");
  w.number(base::f32_for_text(d));
  w.key("u");
  w.number(base::f32_for_text(u));
  w.key("a");
  w.number(base::f32_for_text(a));
  w.end_object();
}

std::expected<Opinion, base::json::Error> Opinion::read_json(const base::json::Value& v) {
  static constexpr base::json::FieldSpec kFields[] = {{"b", true}, {"d", true}, {"u", true}, {"a", true}};
  Opinion o;
  // Maps field indexes to b, d, u, a in kFields order. The values read are not passed through
  // nueva, so their range and sum are not checked here.
  float* slots[] = {&o.b, &o.d, &o.u, &o.a};
  BASE_TRY(base::json::StructReader("Opinion", kFields)
               .read(v, [&](std::size_t i, const base::json::Value& f) -> std::expected<void, base::json::Error> {
                 *slots[i] = BASE_TRY(base::json::read_f32(f));
                 return {};
               }));
  return o;
}

}  // namespace evrik_core
