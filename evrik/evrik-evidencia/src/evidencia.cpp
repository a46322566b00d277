/*
 * Gives claims, kinds, sources, evidence and attestations two forms: a compact binary encoding
 * through qbin::Writer and a JSON form written with json::Writer and read back with
 * json::StructReader and json::read_variant. The binary bytes are hashed to give ClaimId and
 * EvidenciaId, and they follow a fixed prefix to form an attestation's signing message. Enum-like
 * types write their variant index as a leading varint in binary and take the externally tagged
 * form {"Name": payload} in JSON. Ids come only from encode(), so changing a field's order or
 * encoding there changes every id, while JSON names and order do not.
 */
#include "evrik_evidencia/evidencia.hpp"

#include <fmt/format.h>

#include <array>

#include "base/float32_text.hpp"

namespace evrik_evidencia {

namespace json = base::json;

// Two lowercase hex digits per byte, first byte first, so {0x0a, 0xff} gives "0aff"; the reserve
// is the exact output length.
std::string hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) out += fmt::format("{:02x}", b);
  return out;
}

namespace detail {

// A 32-byte value becomes a JSON array of 32 integers in 0..255, not a hex string; read_bytes32
// reads this same form back.
void write_bytes32(json::Writer& w, const Bytes32& b) {
  w.begin_array();
  for (std::uint8_t x : b) w.integer(x);
  w.end_array();
}

// Accepts only an array of exactly 32 elements: a non-array fails with a type error naming
// `expecting`, and a one-element array fails with "invalid length 1, expected an array of length
// 32".
std::expected<Bytes32, json::Error> read_bytes32(const json::Value& v, std::string_view expecting) {
  if (!v.is_array()) return std::unexpected(json::invalid_type(v, expecting));
  const json::Array& a = v.as_array();
  if (a.size() != 32)
    return std::unexpected(
        json::error_after(v, fmt::format("invalid length {}, expected an array of length 32", a.size())));
  Bytes32 out;
  // Each element must read as a uint8_t; the first element that does not ends the read with its
  // own error.
  for (std::size_t i = 0; i < 32; ++i) out[i] = BASE_TRY(json::read_integer<std::uint8_t>(a[i]));
  return out;
}

}  // namespace detail

namespace {

using Fields = std::span<const json::FieldSpec>;

// Writes one variant in the externally tagged form {"Name": payload}.
template <class F>
void tagged(json::Writer& w, std::string_view name, F&& payload) {
  w.begin_object();
  w.key(name);
  payload();
  w.end_object();
}

// A struct variant's payload; a bare variant name (no payload) is the wrong kind of value.
const json::Value& payload_of(const json::Variant& var, const json::Value& whole) {
  // Static so the returned reference outlives the call; a bare variant name such as "Corpus" then
  // reaches the struct reader as null, which reports "invalid type: null, expected struct variant
  // Fuente::Corpus".
  static const json::Value kNull;
  (void)whole;
  return var.payload ? *var.payload : kNull;
}

}  // namespace

// --- Claim -------------------------------------------------------------------------------------

void Claim::encode(qbin::Writer& w) const {
  // This order fixes the bytes that id() hashes: two length-prefixed texts, then the reference
  // count as a varint, then each reference as 32 raw bytes with no prefix.
  w.text(espacio);
  w.text(enunciado);
  w.varint(referencias.size());
  for (const Bytes32& r : referencias) w.fixed(r);
}

// Each call hashes a fresh encoding, so equal fields give equal ids, and changing any field,
// including the order of the references, gives a different id.
ClaimId Claim::id() const {
  qbin::Writer w;
  encode(w);
  return ClaimId{hash(w.data())};
}

void Claim::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("espacio");
  w.string(espacio);
  w.key("enunciado");
  w.string(enunciado);
  w.key("referencias");
  w.begin_array();
  for (const Bytes32& r : referencias) detail::write_bytes32(w, r);
  w.end_array();
  w.end_object();
}

std::expected<Claim, json::Error> Claim::read_json(const json::Value& v) {
  // The callback receives an index into this table, so its cases must follow this order; the last
  // field is handled by default.
  static constexpr json::FieldSpec kFields[] = {{"espacio", true}, {"enunciado", true}, {"referencias", true}};
  Claim c;
  BASE_TRY(json::StructReader("Claim", kFields)
               .read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 switch (i) {
                   case 0: c.espacio = BASE_TRY(json::read_string(f)); break;
                   case 1: c.enunciado = BASE_TRY(json::read_string(f)); break;
                   default:
                     // Each reference must be a 32-integer array, and one bad element fails the
                     // whole Claim.
                     c.referencias = BASE_TRY(json::read_vec(
                         f, [](const json::Value& e) { return detail::read_bytes32(e, "an array of length 32"); }));
                 }
                 return {};
               }));
  return c;
}

// --- Especie -----------------------------------------------------------------------------------

void Especie::encode(qbin::Writer& w) const {
  // The variant index comes before the payload, 0 for Mecanica and 1 for Linguistica, the same
  // order as kNames in read_json.
  w.varint(valor.index());
  if (const auto* m = std::get_if<Mecanica>(&valor)) {
    w.text(m->verificador);
    w.boolean(m->rechazo);
  } else {
    const auto& l = std::get<Linguistica>(valor);
    w.text(l.modelo);
    // Each score is written as the four little-endian bytes of its bit pattern, so the binary form
    // keeps the exact float.
    w.f32(l.implicacion);
    w.f32(l.contradiccion);
    w.f32(l.neutral);
  }
}

void Especie::write_json(json::Writer& w) const {
  if (const auto* m = std::get_if<Mecanica>(&valor)) {
    tagged(w, "Mecanica", [&] {
      w.begin_object();
      w.key("verificador");
      w.string(m->verificador);
      w.key("rechazo");
      w.boolean(m->rechazo);
      w.end_object();
    });
  } else {
    const auto& l = std::get<Linguistica>(valor);
    tagged(w, "Linguistica", [&] {
      w.begin_object();
      w.key("modelo");
      w.string(l.modelo);
      w.key("implicacion");
      w.number(base::f32_for_text(l.implicacion));
      w.key("contradiccion");
      w.number(base::f32_for_text(l.contradiccion));
      w.key("neutral");
      w.number(base::f32_for_text(l.neutral));
      w.end_object();
    });
  }
}

std::expected<Especie, json::Error> Especie::read_json(const json::Value& v) {
  static constexpr std::string_view kNames[] = {"Mecanica", "Linguistica"};
  // Checked first so that a number or an array fails with "expected enum Especie" before
  // read_variant sees it.
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, "enum Especie"));
  // A name outside kNames fails here; for example, {"Otra": 1} gives "unknown variant `Otra`,
  // expected `Mecanica` or `Linguistica`". var.index is the name's position in kNames.
  const auto var = BASE_TRY(json::read_variant(v, kNames));
  const json::Value& p = payload_of(var, v);
  if (var.index == 0) {
    static constexpr json::FieldSpec kFields[] = {{"verificador", true}, {"rechazo", true}};
    Mecanica m;
    BASE_TRY(json::StructReader("variant Especie::Mecanica", kFields)
                 .read(p, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                   if (i == 0)
                     m.verificador = BASE_TRY(json::read_string(f));
                   else
                     m.rechazo = BASE_TRY(json::read_bool(f));
                   return {};
                 }));
    return Especie{m};
  }
  // Any index other than 0 is Linguistica, since kNames admits only the two names.
  static constexpr json::FieldSpec kFields[] = {
      {"modelo", true}, {"implicacion", true}, {"contradiccion", true}, {"neutral", true}};
  Linguistica l;
  BASE_TRY(json::StructReader("variant Especie::Linguistica", kFields)
               .read(p, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 switch (i) {
                   case 0: l.modelo = BASE_TRY(json::read_string(f)); break;
                   case 1: l.implicacion = BASE_TRY(json::read_f32(f)); break;
                   case 2: l.contradiccion = BASE_TRY(json::read_f32(f)); break;
                   default: l.neutral = BASE_TRY(json::read_f32(f)); break;
                 }
                 return {};
               }));
  return Especie{l};
}

// --- Fuente ------------------------------------------------------------------------------------

void Fuente::encode(qbin::Writer& w) const {
  // Agente (tag 0) is followed by its 32 raw id bytes; Corpus (tag 1) is followed by the corpus
  // id's 32 bytes and then its length-prefixed name.
  w.varint(valor.index());
  if (const auto* a = std::get_if<Agente>(&valor)) {
    w.fixed(a->id);
  } else {
    const auto& c = std::get<Corpus>(valor);
    w.fixed(c.corpus.bytes);
    w.text(c.nombre);
  }
}

void Fuente::write_json(json::Writer& w) const {
  if (const auto* a = std::get_if<Agente>(&valor)) {
    // Agente's payload is the bare 32-integer array, not an object with keys.
    tagged(w, "Agente", [&] { detail::write_bytes32(w, a->id); });
  } else {
    const auto& c = std::get<Corpus>(valor);
    tagged(w, "Corpus", [&] {
      w.begin_object();
      w.key("corpus");
      c.corpus.write_json(w);
      w.key("nombre");
      w.string(c.nombre);
      w.end_object();
    });
  }
}

std::expected<Fuente, json::Error> Fuente::read_json(const json::Value& v) {
  static constexpr std::string_view kNames[] = {"Agente", "Corpus"};
  if (!v.is_string() && !v.is_object()) return std::unexpected(json::invalid_type(v, "enum Fuente"));
  const auto var = BASE_TRY(json::read_variant(v, kNames));
  const json::Value& p = payload_of(var, v);
  // Agente reads the payload directly as 32 bytes, so a bare "Agente" string gives a null payload
  // and fails as the wrong type.
  if (var.index == 0) return Fuente{Agente{BASE_TRY(detail::read_bytes32(p, "an array of length 32"))}};
  static constexpr json::FieldSpec kFields[] = {{"corpus", true}, {"nombre", true}};
  Corpus c;
  BASE_TRY(json::StructReader("variant Fuente::Corpus", kFields)
               .read(p, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 if (i == 0)
                   c.corpus = BASE_TRY(CorpusId::read_json(f));
                 else
                   c.nombre = BASE_TRY(json::read_string(f));
                 return {};
               }));
  return Fuente{c};
}

// --- Evidencia ---------------------------------------------------------------------------------

void Evidencia::encode(qbin::Writer& w) const {
  // The claim id's 32 raw bytes come first, then especie and fuente with their own tags, then
  // instante as a varint; EvidenciaId hashes exactly this sequence.
  w.fixed(claim.bytes);
  especie.encode(w);
  fuente.encode(w);
  w.varint(instante);
}

EvidenciaId Evidencia::id() const {
  qbin::Writer w;
  encode(w);
  return EvidenciaId{hash(w.data())};
}

void Evidencia::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("claim");
  claim.write_json(w);
  w.key("especie");
  especie.write_json(w);
  w.key("fuente");
  fuente.write_json(w);
  w.key("instante");
  w.integer(instante);
  w.end_object();
}

std::expected<Evidencia, json::Error> Evidencia::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {
      {"claim", true}, {"especie", true}, {"fuente", true}, {"instante", true}};
  Evidencia e;
  BASE_TRY(json::StructReader("Evidencia", kFields)
               .read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 switch (i) {
                   case 0: e.claim = BASE_TRY(ClaimId::read_json(f)); break;
                   case 1: e.especie = BASE_TRY(Especie::read_json(f)); break;
                   case 2: e.fuente = BASE_TRY(Fuente::read_json(f)); break;
                   // instante must fit in a uint64_t, the same range that encode writes as a
                   // varint.
                   default: e.instante = BASE_TRY(json::read_integer<std::uint64_t>(f)); break;
                 }
                 return {};
               }));
  return e;
}

// --- Atestacion --------------------------------------------------------------------------------

std::vector<std::uint8_t> Atestacion::mensaje_de_firma() const {
  qbin::Writer w;
  // The prefix goes in raw, with no length, straight before the evidence bytes, so the message
  // covers only the evidence and not firmante, firma or veredicto.
  w.raw(std::span(reinterpret_cast<const std::uint8_t*>(kPrefijoFirma.data()), kPrefijoFirma.size()));
  evidencia.encode(w);
  return w.take();
}

namespace {
// Writing indexes this table by the Veredicto value, and reading casts the found index back, so
// its order must match the enum's value order.
constexpr std::string_view kVeredictos[] = {"SinVerificar", "Valida", "Invalida"};
}

void Atestacion::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("evidencia");
  evidencia.write_json(w);
  w.key("firmante");
  detail::write_bytes32(w, firmante);
  w.key("firma");
  w.begin_array();
  // The signature is written as an integer array of whatever length it has, unlike the fixed
  // 32-byte firmante.
  for (std::uint8_t b : firma) w.integer(b);
  w.end_array();
  w.key("veredicto");
  w.string(kVeredictos[static_cast<std::size_t>(veredicto)]);
  w.end_object();
}

std::expected<Atestacion, json::Error> Atestacion::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {
      {"evidencia", true}, {"firmante", true}, {"firma", true}, {"veredicto", true}};
  Atestacion a;
  BASE_TRY(json::StructReader("Atestacion", kFields)
               .read(v, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                 switch (i) {
                   case 0: a.evidencia = BASE_TRY(Evidencia::read_json(f)); break;
                   case 1: a.firmante = BASE_TRY(detail::read_bytes32(f, "an array of length 32")); break;
                   case 2: a.firma = BASE_TRY(json::read_vec(f, json::read_integer<std::uint8_t>)); break;
                   default: {
                     // Checked first so that wrong types name "enum Veredicto"; read_unit_variant
                     // returns the position in kVeredictos, which becomes the enum value.
                     if (!f.is_string() && !f.is_object())
                       return std::unexpected(json::invalid_type(f, "enum Veredicto"));
                     a.veredicto = static_cast<Veredicto>(BASE_TRY(json::read_unit_variant(f, kVeredictos)));
                   }
                 }
                 return {};
               }));
  return a;
}

}  // namespace evrik_evidencia
