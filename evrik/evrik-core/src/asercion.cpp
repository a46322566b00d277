/*
 * Writes and reads the JSON form of the assertion, source and inference records. Each writer emits
 * an object whose keys follow the field order. Each reader declares the same keys in a FieldSpec
 * table and hands them to base::json::StructReader. StructReader calls back with the index of each
 * field it meets, and a switch or a pointer table routes that index to the matching member. An
 * error from any nested reader passes out through BASE_TRY and becomes the record's result.
 */
#include "evrik_core/asercion.hpp"

#include "base/float32_text.hpp"

namespace evrik_core {

namespace json = base::json;

namespace {

// Thin wrapper so each record reader can build the StructReader and run it in one expression; the
// callback is forwarded unchanged.
template <class F>
std::expected<void, json::Error> read_struct(const json::Value& v, std::string_view name,
                                             std::span<const json::FieldSpec> fields, F&& f) {
  return json::StructReader(name, fields).read(v, std::forward<F>(f));
}

// The order here must match the numeric values of ClaseNli (0, 1, 2), because both the writer and
// the reader convert directly between an index into this array and the enum.
constexpr std::string_view kClases[] = {"Implicacion", "Contradiccion", "Neutral"};

}  // namespace

// Writes the ULID's display text, so the identifier round-trips through AsercionId::read_json.
void AsercionId::write_json(json::Writer& w) const { w.string(ulid.display()); }

std::expected<AsercionId, json::Error> AsercionId::read_json(const json::Value& v) {
  // A non-string gives the "tuple struct AsercionId" type error, for example "invalid type:
  // integer `1`, expected tuple struct AsercionId".
  if (!v.is_string()) return std::unexpected(json::invalid_type(v, "tuple struct AsercionId"));
  auto u = base::Ulid::from_str(v.as_string());
  // A string that Ulid::from_str rejects fails as an invalid value rather than as a type error.
  if (!u) return std::unexpected(json::invalid_value(v, "a ULID"));
  return AsercionId{*u};
}

void Asercion::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("id");
  id.write_json(w);
  w.key("fuente");
  fuente.write_json(w);
  w.key("chunk");
  chunk.write_json(w);
  w.key("opinion");
  opinion.write_json(w);
  w.key("texto");
  w.string(texto);
  w.end_object();
}

std::expected<Asercion, json::Error> Asercion::read_json(const json::Value& v) {
  // Indexes 0 to 4 in the switch below follow this table's order, so reordering or inserting keys
  // here must be mirrored in the cases.
  static constexpr json::FieldSpec kFields[] = {
      {"id", true}, {"fuente", true}, {"chunk", true}, {"opinion", true}, {"texto", true}};
  Asercion a;
  BASE_TRY(
      read_struct(v, "Asercion", kFields, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
        switch (i) {
          case 0: a.id = BASE_TRY(AsercionId::read_json(f)); break;
          case 1: a.fuente = BASE_TRY(FuenteId::read_json(f)); break;
          case 2: a.chunk = BASE_TRY(ChunkId::read_json(f)); break;
          case 3: a.opinion = BASE_TRY(Opinion::read_json(f)); break;
          // Index 4, "texto", is the last key and is handled by default.
          default: a.texto = BASE_TRY(json::read_string(f)); break;
        }
        return {};
      }));
  return a;
}

void Fuente::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("id");
  id.write_json(w);
  w.key("doc");
  doc.write_json(w);
  w.key("nombre");
  w.string(nombre);
  w.end_object();
}

std::expected<Fuente, json::Error> Fuente::read_json(const json::Value& v) {
  // Index 2, "nombre", falls to default in the switch below.
  static constexpr json::FieldSpec kFields[] = {{"id", true}, {"doc", true}, {"nombre", true}};
  Fuente out;
  BASE_TRY(
      read_struct(v, "Fuente", kFields, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
        switch (i) {
          case 0: out.id = BASE_TRY(FuenteId::read_json(f)); break;
          case 1: out.doc = BASE_TRY(DocId::read_json(f)); break;
          default: out.nombre = BASE_TRY(json::read_string(f)); break;
        }
        return {};
      }));
  return out;
}

// Writes the variant name as a plain string, for example Contradiccion as "Contradiccion".
void write_json(json::Writer& w, ClaseNli c) { w.string(kClases[static_cast<std::size_t>(c)]); }

std::expected<ClaseNli, json::Error> read_clase_nli(const json::Value& v) {
  // Only strings and objects reach read_unit_variant; any other JSON type fails here with a type
  // error naming enum ClaseNli.
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, "enum ClaseNli"));
  // The index returned for the name's position in kClases is cast straight to ClaseNli.
  return static_cast<ClaseNli>(BASE_TRY(json::read_unit_variant(v, kClases)));
}

void RelacionNli::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("implicacion");
  // Scores pass through base::f32_for_text, the same conversion Opinion::write_json uses, so a
  // float such as 0.6f is written as 0.6.
  w.number(base::f32_for_text(implicacion));
  w.key("contradiccion");
  w.number(base::f32_for_text(contradiccion));
  w.key("neutral");
  w.number(base::f32_for_text(neutral));
  w.end_object();
}

std::expected<RelacionNli, json::Error> RelacionNli::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"implicacion", true}, {"contradiccion", true}, {"neutral", true}};
  RelacionNli r;
  // Maps each field index to its member; this must stay in the same order as kFields.
  float* slots[] = {&r.implicacion, &r.contradiccion, &r.neutral};
  BASE_TRY(read_struct(v, "RelacionNli", kFields,
                       [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                         *slots[i] = BASE_TRY(json::read_f32(f));
                         return {};
                       }));
  return r;
}

void Implicacion::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("premisa");
  premisa.write_json(w);
  w.key("conclusion");
  conclusion.write_json(w);
  w.key("clase");
  // Qualified to call the free ClaseNli writer, because inside this member the name write_json
  // would otherwise resolve to Implicacion's own method.
  evrik_core::write_json(w, clase);
  w.key("relacion");
  relacion.write_json(w);
  w.end_object();
}

std::expected<Implicacion, json::Error> Implicacion::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {
      {"premisa", true}, {"conclusion", true}, {"clase", true}, {"relacion", true}};
  Implicacion out;
  BASE_TRY(read_struct(v, "Implicacion", kFields,
                       [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                         switch (i) {
                           case 0: out.premisa = BASE_TRY(AsercionId::read_json(f)); break;
                           case 1: out.conclusion = BASE_TRY(AsercionId::read_json(f)); break;
                           case 2: out.clase = BASE_TRY(read_clase_nli(f)); break;
                           default: out.relacion = BASE_TRY(RelacionNli::read_json(f)); break;
                         }
                         return {};
                       }));
  return out;
}

}  // namespace evrik_core
