/*
 * Implements model identities with a short display form and a JSON round trip, a tagged embedding
 * error with its Spanish messages, and embedding vectors whose value count must equal the model's
 * declared dimension. Both create and read_json enforce that count, and cosine refuses a pair
 * whose models differ before doing any arithmetic, so a score is only computed between vectors of
 * one identical ModelId.
 */
#include "vocet_verbo_core/embedding.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/float32_text.hpp"

namespace vocet_verbo_core {

namespace json = base::json;

std::string ModelId::display() const {
  // Only the first two digest bytes are shown, so two digests that share those bytes display
  // alike, although operator== still tells them apart.
  if (!huella) return fmt::format("{}({}d)", nombre, dims);
  return fmt::format("{}({}d·b3:{:02x}{:02x})", nombre, dims, (*huella)[0], (*huella)[1]);
}

void ModelId::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("nombre");
  w.string(nombre);
  w.key("dims");
  w.integer(dims);
  w.key("huella");
  // An absent digest is written as an explicit null, which read_json maps back to nullopt, so a
  // round trip keeps the absence.
  if (huella) {
    w.begin_array();
    for (std::uint8_t b : *huella) w.integer(b);
    w.end_array();
  } else {
    w.null();
  }
  w.end_object();
}

std::expected<ModelId, json::Error> ModelId::read_json(const json::Value& v) {
  // The index i passed to the callback is the position in kFields, so the switch cases must follow
  // this array's order; huella is optional, and both a missing field and null leave it nullopt.
  static constexpr json::FieldSpec kFields[] = {{"nombre", true}, {"dims", true}, {"huella", false}};
  ModelId m;
  BASE_TRY(json::StructReader("ModelId", kFields)
               .read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 switch (i) {
                   case 0: m.nombre = BASE_TRY(json::read_string(f)); break;
                   case 1: m.dims = BASE_TRY(json::read_integer<std::uint64_t>(f)); break;
                   default: {
                     if (f.is_null()) break;
                     auto bytes = BASE_TRY(json::read_vec(f, json::read_integer<std::uint8_t>));
                     // Any length other than 32 is refused, with the error placed after the field;
                     // for example a 31-byte array reports "invalid length 31, expected an array
                     // of length 32".
                     if (bytes.size() != 32)
                       return std::unexpected(json::error_after(
                           f, fmt::format("invalid length {}, expected an array of length 32", bytes.size())));
                     std::array<std::uint8_t, 32> h;
                     std::copy(bytes.begin(), bytes.end(), h.begin());
                     m.huella = h;
                   }
                 }
                 return {};
               }));
  return m;
}

std::string EmbedError::display() const {
  struct V {
    std::string operator()(const ModelosIncompatibles& e) const {
      return fmt::format("modelos incompatibles: {} vs {}", e.a.display(), e.b.display());
    }
    std::string operator()(const DimensionInvalida& e) const {
      return fmt::format("dimensión inválida: esperaba {}, vino {}", e.esperaba, e.vino);
    }
    std::string operator()(const Backend& e) const { return fmt::format("backend de embeddings: {}", e.mensaje); }
  };
  return std::visit(V{}, value_);
}

float norm(std::span<const float> v) {
  float s = 0.0f;
  // Squares are added one by one in float, so very large components can overflow to infinity
  // instead of being scaled.
  for (float x : v) s += x * x;
  return std::sqrt(s);
}

std::expected<EmbeddingVector, EmbedError> EmbeddingVector::create(ModelId modelo, std::vector<float> valores) {
  // Only the count is checked; for example dims 3 with values {1,2,3,4} yields
  // DimensionInvalida{3, 4}, shown as "esperaba 3, vino 4".
  if (valores.size() != modelo.dims)
    return std::unexpected(EmbedError(EmbedError::DimensionInvalida{modelo.dims, valores.size()}));
  return EmbeddingVector{std::move(modelo), std::move(valores)};
}

std::expected<float, EmbedError> EmbeddingVector::cosine(const EmbeddingVector& a, const EmbeddingVector& b) {
  // The whole ModelId is compared, digest included, so the same name and dims with and without a
  // digest count as incompatible.
  if (a.modelo != b.modelo) return std::unexpected(EmbedError(EmbedError::ModelosIncompatibles{a.modelo, b.modelo}));
  const float na = a.norm();
  float sb = 0.0f;
  // Only the squared sum of b is needed for the zero test; its square root is taken in the
  // division below, and testing before dividing avoids 0/0.
  for (float x : b.valores) sb += x * x;
  if (na == 0.0f || sb == 0.0f) return 0.0f;
  float dot = 0.0f;
  // create keeps lengths equal, but the struct's fields are public, so the dot product reads only
  // the common prefix instead of past the shorter vector.
  const std::size_t n = std::min(a.valores.size(), b.valores.size());
  for (std::size_t i = 0; i < n; ++i) dot += a.valores[i] * b.valores[i];
  const float c = dot / (na * std::sqrt(sb));
  // A NaN result, from NaN inputs, is returned as is; the clamp only trims float rounding such as
  // 1.0000001 back to 1.
  return std::isnan(c) ? c : std::clamp(c, -1.0f, 1.0f);
}

void EmbeddingVector::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("modelo");
  modelo.write_json(w);
  w.key("valores");
  w.begin_array();
  for (float x : valores) w.number(base::f32_for_text(x));
  w.end_array();
  w.end_object();
}

std::expected<EmbeddingVector, json::Error> EmbeddingVector::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"modelo", true}, {"valores", true}};
  EmbeddingVector e;
  BASE_TRY(json::StructReader("EmbeddingVector", kFields)
               .read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 if (i == 0)
                   e.modelo = BASE_TRY(ModelId::read_json(f));
                 else
                   e.valores = BASE_TRY(json::read_vec(f, json::read_f32));
                 return {};
               }));
  // The count is checked after both fields are read, whatever order they had in the JSON; reusing
  // EmbedError's text makes this error read the same as create's.
  if (e.valores.size() != e.modelo.dims)
    return std::unexpected(
        json::error_after(v, EmbedError(EmbedError::DimensionInvalida{e.modelo.dims, e.valores.size()}).display()));
  return e;
}

}  // namespace vocet_verbo_core
