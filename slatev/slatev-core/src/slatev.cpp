/*
 * Implements the replica. Each local write takes a fresh timestamp from tic, is sanitised, is
 * written into the last-writer-wins document and is recorded by anotar. Undo and redo write the
 * recorded before or after state under a new timestamp, so it wins over the write it reverses.
 * Merging and loading check that incoming counters and sequences stay below kLimite before any
 * state is touched.
 */
#include "slatev_core/slatev.hpp"

#include "base/text.hpp"
#include "slatev_core/geom.hpp"
#include "slatev_core/guion.hpp"

namespace slatev_core {

namespace {

// Invalid UTF-8 becomes U+FFFD: the document decoder refuses it, so one bad text would make the
// whole board unreadable.
void sanear(std::string& s) {
  if (base::is_valid_utf8(s)) return;
  std::string out;
  // Leaves room for a few replacements, since each replacement character takes three bytes.
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) base::append_utf8(out, base::next_code_point(s, i));
  s = std::move(out);
}

Elemento saneado(Elemento e) {
  if (auto* t = std::get_if<Texto>(&e)) sanear(t->texto);
  if (auto* f = std::get_if<Funcion>(&e)) sanear(f->formula);
  return e;
}

// Whether every counter and sequence of the document stays below the limit.
bool dentro_del_limite(const Doc& d) {
  if (d.max_timestamp() >= Slatev::kLimite) return false;
  for (const auto& [id, s] : d.entradas)
    if (id.secuencia >= Slatev::kLimite) return false;
  return true;
}

}  // namespace

Slatev Slatev::desde_doc(std::uint64_t actor, Doc doc) {
  Slatev s;
  s.actor_ = actor;
  // Tombstones are in entradas too, so removed identifiers still advance the sequence.
  for (const auto& [id, slot] : doc.entradas)
    if (id.actor == actor) s.secuencia_ = std::max(s.secuencia_, id.secuencia);
  s.reloj_ = doc.max_timestamp();
  s.doc_ = std::move(doc);
  return s;
}

std::optional<crdt::map::Timestamp> Slatev::tic() {
  // The clock reaches at most kLimite - 1: at kLimite - 2 the next timestamp is kLimite - 1, and
  // after that every write is refused.
  if (reloj_ >= kLimite - 1) return std::nullopt;
  return crdt::map::Timestamp{++reloj_, actor_};
}

std::optional<Id> Slatev::agregar(Elemento e) {
  // Checked before tic, so a refused add does not advance the clock.
  if (secuencia_ >= kLimite - 1) return std::nullopt;
  auto ts = tic();
  if (!ts) return std::nullopt;
  const Id id{actor_, ++secuencia_};
  // Sanitised before writing, so the document and the undo record hold the same text.
  e = saneado(std::move(e));
  doc_.set(id, e, *ts);
  anotar(id, std::nullopt, std::move(e));
  return id;
}

std::size_t Slatev::agregar_guion(std::string_view guion) {
  const std::vector<Elemento> elementos = guion::parsear_guion(guion);
  // The count is of parsed elements, whatever each agregar returned.
  for (const Elemento& e : elementos) (void)agregar(e);
  return elementos.size();
}

bool Slatev::editar(Id id, Elemento e) {
  std::optional<Elemento> antes;
  // An unknown or removed id gives no before state, so undoing the edit removes the element.
  if (const Elemento* v = doc_.get(id)) antes = *v;
  auto ts = tic();
  if (!ts) return false;
  e = saneado(std::move(e));
  doc_.set(id, e, *ts);
  anotar(id, std::move(antes), std::move(e));
  return true;
}

void Slatev::mover(Id id, float dx, float dy) {
  if (const Elemento* v = doc_.get(id)) (void)editar(id, geom::trasladar(*v, dx, dy));
}

bool Slatev::borrar(Id id) {
  std::optional<Elemento> antes;
  if (const Elemento* v = doc_.get(id)) antes = *v;
  auto ts = tic();
  if (!ts) return false;
  // Removing an unknown id still writes a tombstone.
  doc_.remove(id, *ts);
  anotar(id, std::move(antes), std::nullopt);
  return true;
}

void Slatev::anotar(Id id, std::optional<Elemento> antes, std::optional<Elemento> despues) {
  // Any new change drops the redo history; past kHistoria the oldest undo entry is dropped.
  pila_rehacer_.clear();
  pila_deshacer_.push_back(Cambio{id, std::move(antes), std::move(despues)});
  if (pila_deshacer_.size() > kHistoria) pila_deshacer_.pop_front();
}

void Slatev::restaurar(const Cambio& c, const std::optional<Elemento>& estado, crdt::map::Timestamp ts) {
  if (estado)
    doc_.set(c.id, *estado, ts);
  else
    doc_.remove(c.id, ts);
}

std::optional<Id> Slatev::deshacer() {
  if (pila_deshacer_.empty()) return std::nullopt;
  // The timestamp is taken before popping, so a refused undo leaves both stacks as they were.
  auto ts = tic();
  if (!ts) return std::nullopt;
  Cambio c = std::move(pila_deshacer_.back());
  pila_deshacer_.pop_back();
  restaurar(c, c.antes, *ts);
  const Id id = c.id;
  pila_rehacer_.push_back(std::move(c));
  return id;
}

std::optional<Id> Slatev::rehacer() {
  if (pila_rehacer_.empty()) return std::nullopt;
  auto ts = tic();
  if (!ts) return std::nullopt;
  Cambio c = std::move(pila_rehacer_.back());
  pila_rehacer_.pop_back();
  restaurar(c, c.despues, *ts);
  const Id id = c.id;
  pila_deshacer_.push_back(std::move(c));
  return id;
}

std::optional<Id> Slatev::elemento_en(float x, float y, float tol) const {
  std::optional<Id> hit;
  // Later hits overwrite earlier ones, so the last live match in the map's iteration order wins.
  for (const auto& [id, slot] : doc_.entradas)
    if (slot.valor && geom::contiene(*slot.valor, x, y, tol)) hit = id;
  return hit;
}

bool Slatev::fusionar(const Doc& otro) {
  if (!dentro_del_limite(otro)) return false;
  // Raising the clock keeps later local writes ordered after everything merged.
  reloj_ = std::max(reloj_, otro.max_timestamp());
  doc_ = doc_.join(otro);
  return true;
}

std::vector<std::uint8_t> Slatev::doc_a_bytes() const {
  base::compact::Writer w;
  crdt::map::encode(w, doc_);
  return w.take();
}

std::optional<Doc> Slatev::doc_desde_bytes(std::span<const std::uint8_t> bytes) {
  base::compact::Reader r(bytes);
  auto d = crdt::map::decode_map<Id, Elemento>(r);
  if (!d || !dentro_del_limite(*d)) return std::nullopt;
  return d;
}

}  // namespace slatev_core
