/*
 * Implements the half-life helpers, a hashed-trigram embedding and a semantic field kept as an id
 * list plus an optional vector index. The index is made by the first insertion whose vector passes
 * EmbeddingVector::create, and its model fixes the label and vector length that later insertions
 * must match. Pairwise queries read vectors straight from the index, while clusters and the layout
 * walk con_vector, which follows notas_ order and skips ids the index lacks. Every JSON writer
 * puts floats through f32_for_text, and every reader fills fields from a StructReader callback
 * keyed by the field's position in its spec table.
 */
#include "tressk_gravity/gravity.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/float32_text.hpp"
#include "unicase/unicase.hpp"

namespace tressk_gravity {

namespace json = base::json;
using vocet_verbo_core::EmbeddingVector;
using vocet_verbo_core::ModelId;

namespace {

// Minus ln 2; divided by a half-life h and multiplied by an age, an age equal to h gives exp(−ln
// 2) = 0.5, and twice h gives 0.25.
constexpr float kMenosLn2 = -0.6931472f;

// Cosine of two vectors of the same non-zero length with non-zero norms, clamped; else none.
std::optional<float> coseno(const std::vector<float>& a, const std::vector<float>& b) {
  // Vectors of different lengths or of length zero have no cosine; callers turn the none into 0
  // with value_or.
  if (a.size() != b.size() || a.empty()) return std::nullopt;
  const float na = vocet_verbo_core::norm(a), nb = vocet_verbo_core::norm(b);
  // A zero vector has no direction, so it also yields none instead of dividing by zero.
  if (na == 0.0f || nb == 0.0f) return std::nullopt;
  float dot = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i];
  // Rounding can carry the quotient slightly past ±1, so it is clamped back into [−1, 1].
  return std::clamp(dot / (na * nb), -1.0f, 1.0f);
}

// `f` is called with the field's position in `fields` and its value, so each caller's slot table
// must follow the order of its spec.
template <class F>
std::expected<void, json::Error> read_struct(const json::Value& v, std::string_view name,
                                             std::span<const json::FieldSpec> fields, F&& f) {
  return json::StructReader(name, fields).read(v, std::forward<F>(f));
}

// Every float in the JSON output goes through this, so all writers format floats the same way.
void f32_field(json::Writer& w, std::string_view key, float v) {
  w.key(key);
  w.number(base::f32_for_text(v));
}

}  // namespace

float Gravity::decay(float w, float age) const {
  // A NaN age gives 0 at once, whatever w is.
  if (std::isnan(age)) return 0.0f;
  // An age or half-life at or below 0 leaves w as it is, though the clamp below still turns a
  // negative w into 0: decay(-1, 10) is 0.
  float r = w;
  // Example: semivida 604800 and age 604800 give w · exp(−ln 2) = w / 2.
  if (age > 0.0f && semivida > 0.0f) r = w * std::exp(age * (kMenosLn2 / semivida));
  return r >= 0.0f ? r : 0.0f;  // NaN too
}

float frescura(std::uint64_t t0, std::uint64_t t1, float h) {
  // Checking t1 ≤ t0 first also keeps the unsigned subtraction below from wrapping.
  if (t1 <= t0 || h <= 0.0f) return 1.0f;
  // Example: h = 86400 and t1 − t0 = 86400 give 0.5.
  const float f = std::exp((kMenosLn2 / h) * static_cast<float>(t1 - t0));
  return std::clamp(f, 0.0f, 1.0f);
}

// 0 gives 0, 1 gives ln 2, 10 give ln 11.
float masa_cuerda(std::uint64_t count) { return std::log(static_cast<float>(count) + 1.0f); }

std::vector<float> local_embed(std::string_view text, std::size_t d) {
  if (d == 0) return {};
  std::vector<float> v(d, 0.0f);
  // Lower-cased before hashing, so "ÁRBOL" and "árbol" give the same vector.
  const std::string s = unicase::lower(text);
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  if (s.size() >= 3) {
    // Each overlapping window of three bytes, not characters, so a multibyte character spreads
    // over several trigrams.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
      // FNV-1a 64 over the three bytes: xor in each byte, then multiply by the prime.
      std::uint64_t h = 0xcbf29ce484222325ull;
      for (std::size_t k = i; k < i + 3; ++k) {
        h ^= byte(k);
        h *= 0x100000001b3ull;
      }
      // The bucket is h mod d and the sign comes from the low bit, so colliding trigrams may
      // cancel; for "abc" with d = 7 the hash is odd and its bucket gets −1.
      v[h % d] += (h & 1) ? -1.0f : 1.0f;
    }
  } else if (!s.empty()) {
    v[0] += static_cast<float>(byte(0)) / 255.0f;
    if (s.size() == 2) v[1 % d] += static_cast<float>(byte(1)) / 255.0f;
  }
  // Scales to unit length; an empty text, or trigrams that all cancel, leave the zero vector
  // unscaled.
  const float n = vocet_verbo_core::norm(v);
  if (n > 0.0f)
    for (float& x : v) x /= n;
  return v;
}

// --- semantic field ----------------------------------------------------------------------------

bool SemanticField::insert_etiquetado(std::uint64_t id, std::vector<float> vector, std::string_view label) {
  // An empty vector is refused before the index is touched, so it cannot fix the model's length.
  if (vector.empty()) return false;
  // Once an index exists its model's name must equal the label, so the first insertion's label
  // locks out every other.
  if (indice_ && indice_->modelo().nombre != label) return false;
  // The first insertion builds the model from the label and this vector's length; later ones reuse
  // the index's model, so a vector of another length is refused.
  const ModelId modelo = indice_ ? indice_->modelo() : ModelId{std::string(label), vector.size(), std::nullopt};
  auto emb = EmbeddingVector::create(modelo, std::move(vector));
  if (!emb) return false;
  // The index is made only after create accepts the vector, so a rejected first vector leaves the
  // field with no index.
  if (!indice_) indice_.emplace(modelo);
  if (!indice_->insert(id, *emb)) return false;
  // Replacing a vector keeps the id where it first appeared in notas_, with no duplicate.
  if (std::find(notas_.begin(), notas_.end(), id) == notas_.end()) notas_.push_back(id);
  return true;
}

bool SemanticField::remove(std::uint64_t id) {
  // False when there is no index or the id has no vector; notas_ changes only after the index
  // drops the id.
  if (!indice_ || !indice_->remove(id)) return false;
  std::erase(notas_, id);
  return true;
}

std::optional<float> SemanticField::affinity(std::uint64_t a, std::uint64_t b) const {
  if (!indice_) return std::nullopt;
  const auto* va = indice_->get(a);
  const auto* vb = indice_->get(b);
  // With this length check a mismatch yields none, whereas coseno's none would be turned into 0
  // below.
  if (!va || !vb || va->size() != vb->size()) return std::nullopt;
  // A zero vector on either side gives 0, not none.
  return coseno(*va, *vb).value_or(0.0f);
}

std::vector<std::pair<std::uint64_t, float>> SemanticField::nearest(std::uint64_t id, std::size_t k) const {
  if (!indice_ || indice_->empty()) return {};
  const auto* v = indice_->get(id);
  if (!v) return {};
  // Asks the index for as many results as it holds, so self-removal, ranking and the cut to k all
  // happen below.
  auto found = indice_->search(EmbeddingVector{indice_->modelo(), *v}, indice_->size(), -1.0f);
  if (!found) return {};
  auto out = std::move(*found);
  // The query note is its own best match and is dropped.
  std::erase_if(out, [&](const auto& e) { return e.first == id; });
  // Scores are compared through total_order_key in descending order, and equal scores fall back to
  // ascending id.
  std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) {
    const auto kx = vocet_verbo_index::detail::total_order_key(x.second);
    const auto ky = vocet_verbo_index::detail::total_order_key(y.second);
    return kx != ky ? kx > ky : x.first < y.first;
  });
  // k = 0 gives an empty list; a k above the count returns every other note.
  if (out.size() > k) out.resize(k);
  return out;
}

std::vector<std::pair<std::uint64_t, const std::vector<float>*>> SemanticField::con_vector() const {
  std::vector<std::pair<std::uint64_t, const std::vector<float>*>> out;
  if (!indice_) return out;
  // Follows notas_, so positions in clusters and the layout are insertion order; ids with no
  // vector in the index are skipped.
  for (std::uint64_t id : notas_)
    if (const auto* v = indice_->get(id)) out.emplace_back(id, v);
  return out;
}

std::vector<std::vector<std::uint64_t>> SemanticField::clusters(float threshold) const {
  const auto notes = con_vector();
  const std::size_t n = notes.size();
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  // Union-find root lookup; the second loop points every node on the path straight at the root so
  // later lookups are short.
  const auto find = [&](std::size_t x) {
    std::size_t root = x;
    while (parent[root] != root) root = parent[root];
    while (parent[x] != root) x = std::exchange(parent[x], root);
    return root;
  };
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      // Each pair is compared once; a pair with no cosine counts as 0, so a threshold at or below
      // 0 joins it anyway.
      const float s = coseno(*notes[i].second, *notes[j].second).value_or(0.0f);
      // Example: identical vectors score 1 and (1,0,0) against (1,1,0) scores about 0.707, so 0.9
      // keeps the second pair apart and 0.7 joins it. A NaN threshold joins nothing.
      if (threshold <= s) {
        const std::size_t ri = find(i), rj = find(j);
        // Which root ends on top does not matter, since groups are sorted afterwards.
        if (ri != rj) parent[ri] = rj;
      }
    }
  }
  std::vector<std::vector<std::uint64_t>> by_root(n);
  // Buckets each note under its final root by position; buckets of non-roots stay empty and are
  // skipped below.
  for (std::size_t i = 0; i < n; ++i) by_root[find(i)].push_back(notes[i].first);
  std::vector<std::vector<std::uint64_t>> out;
  for (auto& g : by_root) {
    if (g.empty()) continue;
    std::sort(g.begin(), g.end());
    out.push_back(std::move(g));
  }
  // Groups are disjoint, so ordering by their first, smallest id is a total order.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
  return out;
}

std::pair<float, float> SemanticField::anchor_new(std::uint64_t id, const std::vector<NotePlacement>& placed) const {
  // With nothing placed the new note goes to the origin, whatever its affinities.
  if (placed.empty()) return {0.0f, 0.0f};
  float sw = 0.0f, sx = 0.0f, sy = 0.0f;
  for (const NotePlacement& p : placed) {
    if (p.id == id) continue;
    // Negative or missing affinities weigh 0, so only notes pointing the same way pull.
    const float w = std::fmax(affinity(id, p.id).value_or(0.0f), 0.0f);
    sw += w;
    sx += w * p.x;
    sy += w * p.y;
  }
  // A golden-angle step in radians per id gives each id its own direction, used by both the spiral
  // and the collision push.
  const float theta = static_cast<float>(id) * 2.3999631f;
  const float ux = std::cos(theta), uy = std::sin(theta);
  float x, y;
  // Example: two placed notes at x 0 and x 100, each with affinity 1, give (50, 0), 50 from both,
  // so no push follows.
  if (sw > 0.001f) {
    x = sx / sw;
    y = sy / sw;
  } else {
    // Radius 14√id + 180; id 5 gives about 211.3.
    const float r = std::sqrt(static_cast<float>(id)) * 14.0f + 180.0f;
    x = r * ux;
    y = r * uy;
  }
  constexpr float kMin = 30.0f;
  // Up to 12 sweeps; each pushes the point out to kMin from any placed note closer than that, and
  // a later push may bring it back near an earlier one.
  for (int round = 0; round < 12; ++round) {
    bool moved = false;
    for (const NotePlacement& p : placed) {
      const float dx = x - p.x, dy = y - p.y;
      const float m = std::sqrt(dx * dx + dy * dy);
      // Written negated so a NaN distance counts as no collision.
      if (!(m < kMin)) continue;
      const float push = kMin - m;
      // A point on top of a placed note has no away direction, so it moves kMin along the id's
      // spiral direction, ending at radius r + 30 when it started on the spiral.
      if (m <= 0.001f) {
        x += push * ux;
        y += push * uy;
      } else {
        x += push * (dx / m);
        y += push * (dy / m);
      }
      moved = true;
    }
    // Stops once a sweep moves nothing; after the last sweep collisions may remain.
    if (!moved) break;
  }
  return {x, y};
}

std::vector<NotePlacement> SemanticField::gravity_layout(const GravityConfig& config) const {
  const auto notes = con_vector();
  const std::size_t n = notes.size();
  if (n == 0) return {};
  // One note needs no forces and sits at the origin.
  if (n == 1) return {NotePlacement{notes[0].first, 0.0f, 0.0f}};
  std::vector<float> px(n), py(n);
  // Starting positions are evenly spaced on a circle of radius `radio` in con_vector order, the
  // first at (radio, 0).
  for (std::size_t i = 0; i < n; ++i) {
    const float ang = 6.2831855f * static_cast<float>(i) / static_cast<float>(n);
    px[i] = config.radio * std::cos(ang);
    py[i] = config.radio * std::sin(ang);
  }
  std::vector<float> sim(n * n, 0.0f);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      sim[i * n + j] = sim[j * n + i] = std::fmax(coseno(*notes[i].second, *notes[j].second).value_or(0.0f), 0.0f);
  std::vector<float> fx(n), fy(n);
  for (std::uint64_t it = 0; it < config.iteraciones; ++it) {
    std::fill(fx.begin(), fx.end(), 0.0f);
    std::fill(fy.begin(), fy.end(), 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        const float dx = px[j] - px[i], dy = py[j] - py[i];
        // Floored at 0.001 so coincident notes do not divide by zero.
        const float dist = std::fmax(std::sqrt(dx * dx + dy * dy), 0.001f);
        // Positive f pulls the pair together: attraction grows with distance and similarity,
        // repulsion falls with the square of distance.
        const float f = sim[i * n + j] * config.atraccion * dist - config.repulsion / (dist * dist);
        const float gx = f * dx / dist, gy = f * dy / dist;
        // Equal and opposite forces on i and j along the unit vector from i to j.
        fx[i] += gx;
        fy[i] += gy;
        fx[j] -= gx;
        fy[j] -= gy;
      }
    }
    // Positions move only after all forces are summed, so every pair sees the same iteration's
    // positions.
    for (std::size_t i = 0; i < n; ++i) {
      px[i] += fx[i] * config.paso;
      py[i] += fy[i] * config.paso;
    }
  }
  std::vector<NotePlacement> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) out.push_back({notes[i].first, px[i], py[i]});
  return out;
}

// --- JSON --------------------------------------------------------------------------------------

void Gravity::write_json(json::Writer& w) const {
  w.begin_object();
  f32_field(w, "semivida", semivida);
  f32_field(w, "tension", tension);
  f32_field(w, "amortiguacion", amortiguacion);
  w.end_object();
}

std::expected<Gravity, json::Error> Gravity::read_json(const json::Value& v) {
  // Entry order here sets the index passed to the callback, which picks the slot below.
  static constexpr json::FieldSpec kFields[] = {{"semivida", true}, {"tension", true}, {"amortiguacion", true}};
  Gravity g;
  float* slots[] = {&g.semivida, &g.tension, &g.amortiguacion};
  BASE_TRY(
      read_struct(v, "Gravity", kFields, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
        *slots[i] = BASE_TRY(json::read_f32(f));
        return {};
      }));
  return g;
}

void Params::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("gravedad");
  gravedad.write_json(w);
  w.key("vecinos");
  w.integer(vecinos);
  f32_field(w, "umbral_cluster", umbral_cluster);
  w.end_object();
}

std::expected<Params, json::Error> Params::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"gravedad", true}, {"vecinos", true}, {"umbral_cluster", true}};
  Params p;
  BASE_TRY(
      read_struct(v, "Params", kFields, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
        // Case positions follow kFields; default takes index 2, umbral_cluster.
        switch (i) {
          case 0: p.gravedad = BASE_TRY(Gravity::read_json(f)); break;
          case 1: p.vecinos = BASE_TRY(json::read_integer<std::uint64_t>(f)); break;
          default: p.umbral_cluster = BASE_TRY(json::read_f32(f)); break;
        }
        return {};
      }));
  return p;
}

void GravityConfig::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("iteraciones");
  w.integer(iteraciones);
  f32_field(w, "atraccion", atraccion);
  f32_field(w, "repulsion", repulsion);
  f32_field(w, "radio", radio);
  f32_field(w, "paso", paso);
  w.end_object();
}

std::expected<GravityConfig, json::Error> GravityConfig::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {
      {"iteraciones", true}, {"atraccion", true}, {"repulsion", true}, {"radio", true}, {"paso", true}};
  GravityConfig c;
  float* slots[] = {&c.atraccion, &c.repulsion, &c.radio, &c.paso};
  BASE_TRY(read_struct(v, "GravityConfig", kFields,
                       [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                         // Index 0 is the integer field; indices 1 to 4 map to slots 0 to 3.
                         if (i == 0)
                           c.iteraciones = BASE_TRY(json::read_integer<std::uint64_t>(f));
                         else
                           *slots[i - 1] = BASE_TRY(json::read_f32(f));
                         return {};
                       }));
  return c;
}

void NotePlacement::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("id");
  w.integer(id);
  f32_field(w, "x", x);
  f32_field(w, "y", y);
  w.end_object();
}

std::expected<NotePlacement, json::Error> NotePlacement::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"id", true}, {"x", true}, {"y", true}};
  NotePlacement p;
  BASE_TRY(read_struct(v, "NotePlacement", kFields,
                       [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
                         if (i == 0)
                           p.id = BASE_TRY(json::read_integer<std::uint64_t>(f));
                         else
                           (i == 1 ? p.x : p.y) = BASE_TRY(json::read_f32(f));
                         return {};
                       }));
  return p;
}

// The index is written as its model and its entries in ascending id order, so equal fields write
// equal text.
void SemanticField::write_json(json::Writer& w) const {
  w.begin_object();
  w.key("notas");
  w.begin_array();
  // The id list keeps insertion order, while the vectors below go by ascending id.
  for (std::uint64_t id : notas_) w.integer(id);
  w.end_array();
  w.key("indice");
  if (!indice_) {
    w.null();
  } else {
    w.begin_object();
    w.key("modelo");
    indice_->modelo().write_json(w);
    w.key("vectores");
    std::vector<std::uint64_t> ids;
    for (const auto& e : indice_->entries()) ids.push_back(e.first);
    std::sort(ids.begin(), ids.end());
    w.begin_array();
    for (std::uint64_t id : ids) {
      w.begin_array();
      w.integer(id);
      w.begin_array();
      for (float x : *indice_->get(id)) w.number(base::f32_for_text(x));
      w.end_array();
      w.end_array();
    }
    w.end_array();
    w.end_object();
  }
  w.end_object();
}

std::expected<SemanticField, json::Error> SemanticField::read_json(const json::Value& v) {
  static constexpr json::FieldSpec kFields[] = {{"notas", true}, {"indice", true}};
  static constexpr json::FieldSpec kIndice[] = {{"modelo", true}, {"vectores", true}};
  SemanticField out;
  BASE_TRY(read_struct(
      v, "SemanticField", kFields, [&](std::size_t i, const json::Value& f) -> std::expected<void, json::Error> {
        if (i == 0) {
          out.notas_ = BASE_TRY(json::read_vec(f, json::read_integer<std::uint64_t>));
          return {};
        }
        // A null index leaves the field without one, matching what write_json emits for a field
        // never given a vector.
        if (f.is_null()) return {};
        std::optional<ModelId> modelo;
        const json::Value* vectores = nullptr;
        BASE_TRY(read_struct(f, "VectorIndex", kIndice,
                             [&](std::size_t k, const json::Value& g) -> std::expected<void, json::Error> {
                               if (k == 0)
                                 modelo = BASE_TRY(ModelId::read_json(g));
                               else
                                 vectores = &g;
                               return {};
                             }));
        out.indice_.emplace(*modelo);
        auto entries = BASE_TRY(json::read_vec(
            *vectores,
            [&](const json::Value& e) -> std::expected<std::pair<std::uint64_t, EmbeddingVector>, json::Error> {
              if (!e.is_array() || e.as_array().size() != 2)
                return std::unexpected(json::invalid_type(e, "a tuple of size 2"));
              const auto id = BASE_TRY(json::read_integer<std::uint64_t>(e.as_array()[0]));
              auto values = BASE_TRY(json::read_vec(e.as_array()[1], json::read_f32));
              // Each vector is checked against the model just read, and a refusal becomes an error
              // placed at that entry.
              auto emb = EmbeddingVector::create(*modelo, std::move(values));
              if (!emb) return std::unexpected(json::error_after(e, emb.error().display()));
              return std::pair{id, std::move(*emb)};
            }));
        // notas_ and the vectors are read independently; nothing here checks that they name the
        // same ids.
        for (auto& [id, emb] : entries) (void)out.indice_->insert(id, emb);
        return {};
      }));
  return out;
}

}  // namespace tressk_gravity
