#pragma once
// Notes placed on a plane by the similarity of their embeddings: a semantic field keeps one vector
// per note and offers nearest neighbours, affinity, clusters, a position for a new note and a
// force-directed layout. Also the half-life decay that the belief derivation uses as its age
// factor, freshness between two instants, thread mass and a model-free local embedding.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "vocet_verbo_index/index.hpp"

namespace tressk_gravity {

// Decay of a weight with age. Only `semivida` (the half-life, in the unit of the ages passed in)
// enters the decay; `tension` and `amortiguacion` are carried for layout tuning by callers.
struct Gravity {
  float semivida = 0;
  float tension = 0.4f;
  float amortiguacion = 0.1f;

  // w · exp(−ln 2 · age / semivida) when age > 0 and semivida > 0, else w; never below 0, and 0
  // for an age or result that is not a number.
  float decay(float w, float age) const;

  void write_json(base::json::Writer& w) const;
  static std::expected<Gravity, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Gravity&, const Gravity&) = default;
};

// Tuning of the field as a whole, for callers that store it beside their notes.
struct Params {
  Gravity gravedad;
  std::uint64_t vecinos = 8;    // how many neighbours a caller shows
  float umbral_cluster = 0.8f;  // similarity that joins two notes in a cluster

  void write_json(base::json::Writer& w) const;
  static std::expected<Params, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const Params&, const Params&) = default;
};

struct GravityConfig {
  std::uint64_t iteraciones = 0;
  float atraccion = 0;
  float repulsion = 0;
  float radio = 0;
  float paso = 0;

  void write_json(base::json::Writer& w) const;
  static std::expected<GravityConfig, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const GravityConfig&, const GravityConfig&) = default;
};

struct NotePlacement {
  std::uint64_t id = 0;
  float x = 0, y = 0;

  void write_json(base::json::Writer& w) const;
  static std::expected<NotePlacement, base::json::Error> read_json(const base::json::Value& v);
  friend bool operator==(const NotePlacement&, const NotePlacement&) = default;
};

// 1 when t1 ≤ t0 or h ≤ 0, else exp(−ln 2 · (t1 − t0) / h) clamped to [0, 1].
float frescura(std::uint64_t t0, std::uint64_t t1, float h);
// ln(count + 1).
float masa_cuerda(std::uint64_t count);
// Hashed byte trigrams of the lower-cased text into d dimensions, normalised; an empty vector for
// d = 0.
std::vector<float> local_embed(std::string_view text, std::size_t d);

inline constexpr std::string_view kEtiquetaDefecto = "tressk-field";

class SemanticField {
 public:
  // False (and nothing changed) for an empty vector, another label or length than the field's
  // first insertion; otherwise stores (or replaces) the note's vector.
  bool insert_etiquetado(std::uint64_t id, std::vector<float> vector, std::string_view label);
  bool insert(std::uint64_t id, std::vector<float> vector) {
    return insert_etiquetado(id, std::move(vector), kEtiquetaDefecto);
  }
  bool remove(std::uint64_t id);

  // The k most similar other notes, best first, equal scores by ascending id.
  std::vector<std::pair<std::uint64_t, float>> nearest(std::uint64_t id, std::size_t k) const;
  std::optional<float> affinity(std::uint64_t a, std::uint64_t b) const;
  // Groups of notes joined wherever two are at least `threshold` similar; ids ascending within a
  // group, groups by their smallest id.
  std::vector<std::vector<std::uint64_t>> clusters(float threshold) const;
  // A position for a new note among placed ones (id, x, y): near its affine notes, else on a
  // golden-angle spiral, pushed out of collisions.
  std::pair<float, float> anchor_new(std::uint64_t id, const std::vector<NotePlacement>& placed) const;
  std::vector<NotePlacement> gravity_layout(const GravityConfig& config) const;

  const std::vector<std::uint64_t>& notas() const { return notas_; }
  const std::optional<vocet_verbo_index::VectorIndex<std::uint64_t>>& indice() const { return indice_; }

  void write_json(base::json::Writer& w) const;
  static std::expected<SemanticField, base::json::Error> read_json(const base::json::Value& v);

 private:
  // Notes that have a vector, in insertion order, with their vectors.
  std::vector<std::pair<std::uint64_t, const std::vector<float>*>> con_vector() const;

  std::vector<std::uint64_t> notas_;
  std::optional<vocet_verbo_index::VectorIndex<std::uint64_t>> indice_;
};

}  // namespace tressk_gravity
