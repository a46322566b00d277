#pragma once
// One replica's whiteboard: the shared document (a last-writer-wins map of elements) and what
// only this replica holds: its actor number, its counters and its undo and redo history.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "crdt/map.hpp"
#include "slatev_core/elemento.hpp"

namespace slatev_core {

using Doc = crdt::map::LwwMap<Id, Elemento>;

struct Cambio {
  Id id;
  std::optional<Elemento> antes;    // none: absent or removed before the change
  std::optional<Elemento> despues;  // none: the change removed it
};

class Slatev {
 public:
  static constexpr std::size_t kHistoria = 256;
  // Counters and sequences stay below this: a document holding one at or above it is refused, and
  // a write that would reach it is refused, so no counter can wrap.
  static constexpr std::uint64_t kLimite = std::uint64_t{1} << 63;

  // Resumes this actor's sequence after every identifier it has used, removed ones included, and
  // the clock at the document's largest counter.
  static Slatev desde_doc(std::uint64_t actor, Doc doc);

  // Each write uses the timestamp (reloj + 1, actor) and is recorded for undo. Writes whose
  // counters would reach kLimite are refused: none or false, nothing changed.
  std::optional<Id> agregar(Elemento e);
  std::size_t agregar_guion(std::string_view guion);
  bool editar(Id id, Elemento e);
  // Moves a live element (through editar); nothing for a removed or unknown one.
  void mover(Id id, float dx, float dy);
  bool borrar(Id id);
  std::optional<Id> deshacer();
  std::optional<Id> rehacer();
  // The live element hit with the greatest identifier.
  std::optional<Id> elemento_en(float x, float y, float tol) const;

  // Merges another replica's document or delta; refused (false, nothing changed) when it holds a
  // counter or a sequence at or above kLimite.
  bool fusionar(const Doc& otro);
  Doc delta_desde(std::uint64_t t) const { return doc_.desde_timestamp(t); }

  // Never empty: the smallest document is the single byte 0x00.
  std::vector<std::uint8_t> doc_a_bytes() const;
  // None for malformed bytes or counters or sequences at or above kLimite; bytes after the last
  // entry are ignored.
  static std::optional<Doc> doc_desde_bytes(std::span<const std::uint8_t> bytes);

  std::uint64_t actor() const { return actor_; }
  std::uint64_t secuencia() const { return secuencia_; }
  std::uint64_t reloj() const { return reloj_; }
  const Doc& doc() const { return doc_; }
  const std::deque<Cambio>& pila_deshacer() const { return pila_deshacer_; }
  const std::vector<Cambio>& pila_rehacer() const { return pila_rehacer_; }

 private:
  // The timestamp of the next write, or none when the clock would reach kLimite.
  std::optional<crdt::map::Timestamp> tic();
  void restaurar(const Cambio& c, const std::optional<Elemento>& estado, crdt::map::Timestamp ts);
  void anotar(Id id, std::optional<Elemento> antes, std::optional<Elemento> despues);

  std::deque<Cambio> pila_deshacer_;
  std::vector<Cambio> pila_rehacer_;
  std::uint64_t actor_ = 0;
  std::uint64_t secuencia_ = 0;
  std::uint64_t reloj_ = 0;
  Doc doc_;
};

}  // namespace slatev_core
