/*
 * Reads and writes the corpus in qobj notation and answers chart queries over it. Reading is
 * qobj::parse followed by typed readers built on read_record, each filling a default-built struct
 * field by field; desde joins the two steps and gives both kinds of error the same "corpus :: qobj
 * inválido: " prefix. a_texto writes a compact form that desde_texto reads back to an equal
 * corpus. Queries scan pasajes in order, compare whole CombinacionId values and return pointers
 * into the vectors, so growing or replacing pasajes can leave earlier results dangling.
 * interpretar_por_dominio chains combinaciones_de_carta, rebanar_por_dominio and interpretar.
 */
#include "quorin_corpus/corpus.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <set>

#include "base/result.hpp"
#include "quorin_corpus/qobj.hpp"

namespace quorin_corpus {

namespace {

using qobj::Error;
using qobj::FieldSpec;
using qobj::Value;

// Both tables are indexed by the enums' underlying values when reading (the variant index is cast
// to the enum) and when writing, so their order must follow the enum declarations.
constexpr std::array<std::string_view, 4> kTipos = {"planeta", "signo", "casa", "aspecto"};
constexpr std::array<std::string_view, 3> kDominios = {"vital", "social", "psiquico"};

template <class T, class F>
std::expected<std::vector<T>, Error> read_list(const Value& v, F&& elem) {
  // Reading stops at the first element that fails, and the error points at that element.
  if (v.kind != Value::Kind::List) return std::unexpected(qobj::invalid_type(v, "a sequence"));
  std::vector<T> out;
  out.reserve(v.items.size());
  for (const Value& e : v.items) out.push_back(BASE_TRY(elem(e)));
  return out;
}

std::expected<Perfil, Error> read_perfil(const Value& v) {
  if (v.kind != Value::Kind::Map) return std::unexpected(qobj::invalid_type(v, "a map"));
  Perfil out;
  // Items alternate key and value; the i + 1 bound keeps a trailing key without a value out of
  // reach. An empty map gives an empty profile.
  for (std::size_t i = 0; i + 1 < v.items.size(); i += 2) {
    auto key = BASE_TRY(qobj::read_string(v.items[i]));
    out[std::move(key)] = BASE_TRY(qobj::read_f32(v.items[i + 1]));  // a repeated key keeps the last
  }
  return out;
}

std::expected<TipoArquetipo, Error> read_tipo(const Value& v) {
  return static_cast<TipoArquetipo>(BASE_TRY(qobj::read_unit_variant(v, "enum TipoArquetipo", kTipos)));
}

std::expected<Dominio, Error> read_dominio(const Value& v) {
  return static_cast<Dominio>(BASE_TRY(qobj::read_unit_variant(v, "enum Dominio", kDominios)));
}

std::expected<std::optional<Dominio>, Error> read_opt_dominio(const Value& v) {
  // None is a bare identifier and Some(x) a one-element tuple named Some; anything else, such as
  // Some() or Some(a, b), is an invalid type.
  if (v.kind == Value::Kind::Ident && v.text == "None") return std::nullopt;
  if (v.kind == Value::Kind::Tuple && v.text == "Some" && v.items.size() == 1)
    return std::optional(BASE_TRY(read_dominio(v.items[0])));
  return std::unexpected(qobj::invalid_type(v, "option"));
}

std::expected<CombinacionId, Error> read_combinacion(const Value& v) {
  auto text = BASE_TRY(qobj::read_string(v));
  auto key = CombinacionId::from_str(text);
  // The parse message from from_str gets the string's position, so the final error reads
  // "line:column: casa inválida en '…'".
  if (!key) return std::unexpected(Error{std::move(key).error(), v.at});
  return std::move(*key);
}

std::expected<Arquetipo, Error> read_arquetipo(const Value& v) {
  static constexpr FieldSpec kFields[] = {{"nombre", true}, {"tipo", true}, {"perfil", true}};
  Arquetipo a;
  // The switch index is the position in kFields, which read_record passes for each known field.
  BASE_TRY(qobj::read_record(v, "Arquetipo", kFields, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
    switch (i) {
      case 0: a.nombre = BASE_TRY(qobj::read_string(f)); break;
      case 1: a.tipo = BASE_TRY(read_tipo(f)); break;
      default: a.perfil = BASE_TRY(read_perfil(f)); break;
    }
    return {};
  }));
  return a;
}

std::expected<Pasaje, Error> read_pasaje(const Value& v) {
  // perfil and dominio may be absent, leaving an empty map and no domain.
  static constexpr FieldSpec kFields[] = {
      {"combinacion", true}, {"texto", true}, {"fuente", true}, {"perfil", false}, {"dominio", false}};
  Pasaje p;
  BASE_TRY(qobj::read_record(v, "Pasaje", kFields, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
    switch (i) {
      case 0: p.combinacion = BASE_TRY(read_combinacion(f)); break;
      case 1: p.texto = BASE_TRY(qobj::read_string(f)); break;
      case 2: p.fuente = BASE_TRY(qobj::read_string(f)); break;
      case 3: p.perfil = BASE_TRY(read_perfil(f)); break;
      default: p.dominio = BASE_TRY(read_opt_dominio(f)); break;
    }
    return {};
  }));
  return p;
}

std::expected<Corpus, Error> read_corpus(const Value& v) {
  // Both lists are required; unknown top-level fields are skipped by read_record.
  static constexpr FieldSpec kFields[] = {{"arquetipos", true}, {"pasajes", true}};
  Corpus c;
  BASE_TRY(qobj::read_record(v, "Corpus", kFields, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
    if (i == 0)
      c.arquetipos = BASE_TRY(read_list<Arquetipo>(f, read_arquetipo));
    else
      c.pasajes = BASE_TRY(read_list<Pasaje>(f, read_pasaje));
    return {};
  }));
  return c;
}

std::string invalido(const Error& e) { return fmt::format("corpus :: {} inválido: {}", qobj::kNombre, e.display()); }

template <class T, class F>
std::expected<T, std::string> desde(std::string_view texto, F&& read) {
  // A syntax error and a typed-reading error both go through invalido, e.g. "corpus :: qobj
  // inválido: 3:14: missing field `texto`".
  auto doc = qobj::parse(texto);
  if (!doc) return std::unexpected(invalido(doc.error()));
  auto out = read(*doc);
  if (!out) return std::unexpected(invalido(out.error()));
  return std::move(*out);
}

std::expected<void, std::string> write_perfil(std::string& out, const Perfil& perfil) {
  out += '{';
  bool first = true;
  for (const auto& [k, w] : perfil) {
    // The pair is checked before anything of it is written; on failure the partial text in out is
    // dropped by a_texto, which returns the error.
    if (!std::isfinite(w))
      return std::unexpected(fmt::format("corpus :: no se pudo serializar: peso no finito en el perfil ({})", k));
    if (!first) out += ',';
    first = false;
    out += qobj::quote(k);
    out += ':';
    // Entries follow the map's order by name, so the output is the same for equal profiles.
    out += qobj::number(w);
  }
  out += '}';
  return {};
}

// Takes only planet-in-sign or planet-in-house keys; involucra calls it after ruling out an
// aspect.
const std::string& planeta_de(const CombinacionId& k) {
  if (const auto* ps = k.get_if<CombinacionId::PlanetaSigno>()) return ps->planeta;
  return k.get_if<CombinacionId::PlanetaCasa>()->planeta;
}

bool involucra(const CombinacionId& k, std::string_view planeta) {
  // An aspect matches when either body is the planet.
  if (const auto* as = k.get_if<CombinacionId::Aspecto>()) return as->a == planeta || as->b == planeta;
  return planeta_de(k) == planeta;
}

}  // namespace

std::expected<Corpus, std::string> Corpus::desde_texto(std::string_view texto) {
  return desde<Corpus>(texto, read_corpus);
}

std::expected<Colocacion, std::string> colocacion_desde_texto(std::string_view texto) {
  return desde<Colocacion>(texto, [](const Value& v) -> std::expected<Colocacion, Error> {
    static constexpr FieldSpec kFields[] = {{"planeta", true}, {"signo", true}, {"casa", true}};
    Colocacion c;
    BASE_TRY(
        qobj::read_record(v, "Colocacion", kFields, [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
          switch (i) {
            case 0: c.planeta = BASE_TRY(qobj::read_string(f)); break;
            case 1: c.signo = BASE_TRY(qobj::read_string(f)); break;
            // casa is required and read as u8, so any value from 0 to 255 is accepted.
            default: c.casa = BASE_TRY(qobj::read_u8(f)); break;
          }
          return {};
        }));
    return c;
  });
}

std::expected<AspectoEnCarta, std::string> aspecto_desde_texto(std::string_view texto) {
  return desde<AspectoEnCarta>(texto, [](const Value& v) -> std::expected<AspectoEnCarta, Error> {
    static constexpr FieldSpec kFields[] = {{"a", true}, {"aspecto", true}, {"b", true}};
    AspectoEnCarta a;
    BASE_TRY(qobj::read_record(v, "AspectoEnCarta", kFields,
                               [&](std::size_t i, const Value& f) -> std::expected<void, Error> {
                                 (i == 0 ? a.a : i == 1 ? a.aspecto : a.b) = BASE_TRY(qobj::read_string(f));
                                 return {};
                               }));
    return a;
  });
}

std::expected<std::string, std::string> Corpus::a_texto() const {
  std::string out = "(arquetipos:[";
  for (std::size_t i = 0; i < arquetipos.size(); ++i) {
    const Arquetipo& a = arquetipos[i];
    if (i) out += ',';
    // tipo goes out as its bare variant name, matching what read_tipo accepts.
    out += fmt::format("(nombre:{},tipo:{},perfil:", qobj::quote(a.nombre), kTipos[static_cast<std::size_t>(a.tipo)]);
    BASE_TRY(write_perfil(out, a.perfil));
    out += ')';
  }
  out += "],pasajes:[";
  for (std::size_t i = 0; i < pasajes.size(); ++i) {
    const Pasaje& p = pasajes[i];
    if (i) out += ',';
    // The key is written through display, so a key read from "mars/virgo" is stored as
    // "mars·virgo"; perfil is always written, "{}" when empty, and dominio always as None or
    // Some(…).
    out += fmt::format("(combinacion:{},texto:{},fuente:{},perfil:", qobj::quote(p.combinacion.display()),
                       qobj::quote(p.texto), qobj::quote(p.fuente));
    BASE_TRY(write_perfil(out, p.perfil));
    if (p.dominio)
      out += fmt::format(",dominio:Some({}))", kDominios[static_cast<std::size_t>(*p.dominio)]);
    else
      out += ",dominio:None)";
  }
  out += "])";
  return out;
}

std::vector<CombinacionId> combinaciones_de_carta(const std::vector<Colocacion>& colocaciones,
                                                  const std::vector<AspectoEnCarta>& aspectos) {
  std::vector<CombinacionId> out;
  // Two keys per placement and one per aspect.
  out.reserve(2 * colocaciones.size() + aspectos.size());
  for (const Colocacion& c : colocaciones) {
    out.push_back(CombinacionId::PlanetaSigno{c.planeta, c.signo});
    out.push_back(CombinacionId::PlanetaCasa{c.planeta, c.casa});
  }
  for (const AspectoEnCarta& a : aspectos) {
    // The same byte order from_str uses, so a chart aspect "saturn square mars" matches a passage
    // filed under that text.
    const bool swap = std::string_view(a.b) < std::string_view(a.a);
    out.push_back(CombinacionId::Aspecto{swap ? a.b : a.a, a.aspecto, swap ? a.a : a.b});
  }
  return out;
}

std::vector<const Pasaje*> Corpus::pasajes_de(const CombinacionId& key) const {
  std::vector<const Pasaje*> out;
  // Every matching passage is returned, in corpus order.
  for (const Pasaje& p : pasajes)
    if (p.combinacion == key) out.push_back(&p);
  return out;
}

std::vector<const Pasaje*> Corpus::interpretar(const std::vector<CombinacionId>& keys) const {
  std::vector<const Pasaje*> out;
  // Results follow the key order and then corpus order; a key given twice lists its passages
  // twice.
  for (const CombinacionId& k : keys) {
    auto found = pasajes_de(k);
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

std::vector<CombinacionId> Corpus::huecos(const std::vector<CombinacionId>& keys) const {
  std::vector<CombinacionId> out;
  // Order and duplicates of keys are kept.
  for (const CombinacionId& k : keys)
    if (pasajes_de(k).empty()) out.push_back(k);
  return out;
}

const Arquetipo* Corpus::arquetipo(std::string_view nombre, TipoArquetipo tipo) const {
  for (const Arquetipo& a : arquetipos)
    if (a.nombre == nombre && a.tipo == tipo) return &a;
  return nullptr;
}

std::vector<EvidenciaVecina> Corpus::evidencia_relacionada(const CombinacionId& key) const {
  // A key with passages of its own gets no neighbours at all.
  if (!pasajes_de(key).empty()) return {};
  std::vector<EvidenciaVecina> groups;
  // Each group is built even when empty and dropped only at the end, so the remaining groups keep
  // their order: planet then sign or house for placement keys, aspect kind then each body for
  // aspects.
  auto group = [&](std::string via, auto&& keep) {
    EvidenciaVecina g{std::move(via), {}};
    for (const Pasaje& p : pasajes)
      if (keep(p.combinacion)) g.pasajes.push_back(&p);
    groups.push_back(std::move(g));
  };
  auto planeta = [&](const std::string& name) {
    // involucra matches keys of every kind, so a planet group also collects aspect passages naming
    // it; one passage can appear in several groups.
    group(fmt::format("planeta {}", name), [&](const CombinacionId& k) { return involucra(k, name); });
  };
  if (const auto* ps = key.get_if<CombinacionId::PlanetaSigno>()) {
    planeta(ps->planeta);
    group(fmt::format("signo {}", ps->signo), [&](const CombinacionId& k) {
      const auto* o = k.get_if<CombinacionId::PlanetaSigno>();
      return o && o->signo == ps->signo;
    });
  } else if (const auto* pc = key.get_if<CombinacionId::PlanetaCasa>()) {
    planeta(pc->planeta);
    group(fmt::format("casa {}", pc->casa), [&](const CombinacionId& k) {
      const auto* o = k.get_if<CombinacionId::PlanetaCasa>();
      return o && o->casa == pc->casa;
    });
  } else {
    const auto& as = *key.get_if<CombinacionId::Aspecto>();
    group(fmt::format("aspecto {}", as.aspecto), [&](const CombinacionId& k) {
      const auto* o = k.get_if<CombinacionId::Aspecto>();
      return o && o->aspecto == as.aspecto;
    });
    planeta(as.a);
    planeta(as.b);
  }
  std::erase_if(groups, [](const EvidenciaVecina& g) { return g.pasajes.empty(); });
  return groups;
}

std::optional<Dominio> dominio_de_casa(std::uint8_t casa) {
  // Houses repeat a cycle of four: 1, 5 and 9 vital; 2, 3, 6, 7, 10 and 11 social; 4, 8 and 12
  // psiquico.
  static constexpr Dominio kTabla[12] = {Dominio::vital, Dominio::social, Dominio::social, Dominio::psiquico,
                                         Dominio::vital, Dominio::social, Dominio::social, Dominio::psiquico,
                                         Dominio::vital, Dominio::social, Dominio::social, Dominio::psiquico};
  // House 0, used when no house is known, gets no domain.
  if (casa < 1 || casa > 12) return std::nullopt;
  return kTabla[casa - 1];
}

std::map<Dominio, std::vector<CombinacionId>> rebanar_por_dominio(const std::vector<Colocacion>& colocaciones,
                                                                  const std::vector<CombinacionId>& keys) {
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, std::uint8_t, std::less<>> casa_de;
  for (const Colocacion& c : colocaciones) casa_de[c.planeta] = c.casa;  // the last placement wins
  auto dominio_de = [&](std::string_view planeta) -> std::optional<Dominio> {
    auto it = casa_de.find(planeta);
    return it == casa_de.end() ? std::nullopt : dominio_de_casa(it->second);
  };
  std::map<Dominio, std::vector<CombinacionId>> out;
  for (const CombinacionId& k : keys) {
    std::optional<Dominio> first, second;
    if (const auto* ps = k.get_if<CombinacionId::PlanetaSigno>()) {
      // A sign key takes the domain of its planet's house; a planet with no placement gives none
      // and the key is dropped.
      first = dominio_de(ps->planeta);
    } else if (const auto* pc = k.get_if<CombinacionId::PlanetaCasa>()) {
      first = dominio_de_casa(pc->casa);
    } else {
      const auto& as = *k.get_if<CombinacionId::Aspecto>();
      first = dominio_de(as.a);
      second = dominio_de(as.b);
      // When only the second body has a domain it moves to first; two equal domains list the key
      // once. Example: mars in house 6 and saturn in house 10 are both social, so the aspect is
      // listed once; mars in house 1 and saturn in house 4 put it under vital and psiquico.
      if (!first) std::swap(first, second);
      if (second == first) second.reset();
    }
    if (first) out[*first].push_back(k);
    if (second) out[*second].push_back(k);
  }
  return out;
}

std::map<Dominio, std::vector<const Pasaje*>> Corpus::interpretar_por_dominio(
    const std::vector<Colocacion>& colocaciones, const std::vector<AspectoEnCarta>& aspectos) const {
  std::map<Dominio, std::vector<const Pasaje*>> out;
  // Domains without keys are absent from the result; a domain whose keys find no passage maps to
  // an empty list.
  for (const auto& [dominio, keys] : rebanar_por_dominio(colocaciones, combinaciones_de_carta(colocaciones, aspectos)))
    out[dominio] = interpretar(keys);
  return out;
}

}  // namespace quorin_corpus
