#pragma once
// A replicated last-writer-wins map: every slot carries the timestamp of the write that made it,
// a write only lands when it is newer, removals stay as tombstones, and two maps merge slot by
// slot. The caller supplies every timestamp; with distinct replica numbers per writer, replicas
// that saw the same writes hold equal maps whatever the order of the merges.
//
// Serial form: a varint count, then per entry in key order the key, 0x00 (tombstone) or 0x01
// and the value, and the timestamp as two varints. Keys and values are written and read through
// overloads `encode(base::compact::Writer&, const T&)` and `bool decode(base::compact::Reader&,
// T&)` found by argument-dependent lookup (or in this namespace for plain integers).
#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>

#include "base/compact.hpp"

namespace crdt::map {

// Ordered by counter, then replica.
struct Timestamp {
  std::uint64_t contador = 0;
  std::uint64_t replica = 0;
  friend auto operator<=>(const Timestamp&, const Timestamp&) = default;
};

template <class V>
struct Slot {
  std::optional<V> valor;  // none: a tombstone
  Timestamp ts;
  friend bool operator==(const Slot&, const Slot&) = default;
};

inline void encode(base::compact::Writer& w, std::uint64_t v) { w.varint(v); }
inline bool decode(base::compact::Reader& r, std::uint64_t& out) {
  auto v = r.varint_u64();
  if (v) out = *v;
  return v.has_value();
}

template <std::totally_ordered K, std::copyable V>
class LwwMap {
 public:
  std::map<K, Slot<V>> entradas;

  // Lands only when ts is newer than the key's slot; an equal timestamp keeps the stored slot.
  void set(const K& key, V value, Timestamp ts) { escribir(key, std::optional<V>(std::move(value)), ts); }
  void remove(const K& key, Timestamp ts) { escribir(key, std::nullopt, ts); }

  LwwMap join(const LwwMap& otro) const {
    LwwMap out = *this;
    for (const auto& [k, s] : otro.entradas) {
      auto it = out.entradas.find(k);
      if (it == out.entradas.end())
        out.entradas.emplace(k, s);
      else if (it->second.ts < s.ts)
        it->second = s;
    }
    return out;
  }

  // Live entries only.
  std::size_t len() const {
    return static_cast<std::size_t>(
        std::count_if(entradas.begin(), entradas.end(), [](const auto& e) { return e.second.valor.has_value(); }));
  }

  // The largest counter over every slot, tombstones included; 0 when empty.
  std::uint64_t max_timestamp() const {
    std::uint64_t m = 0;
    for (const auto& [k, s] : entradas) m = std::max(m, s.ts.contador);
    return m;
  }

  // Every slot whose counter is above t, whatever its replica.
  LwwMap desde_timestamp(std::uint64_t t) const {
    LwwMap out;
    for (const auto& [k, s] : entradas)
      if (s.ts.contador > t) out.entradas.emplace_hint(out.entradas.end(), k, s);
    return out;
  }

  const Slot<V>* slot(const K& key) const {
    auto it = entradas.find(key);
    return it == entradas.end() ? nullptr : &it->second;
  }
  // The live value under key, or null.
  const V* get(const K& key) const {
    const Slot<V>* s = slot(key);
    return s && s->valor ? &*s->valor : nullptr;
  }

  friend bool operator==(const LwwMap&, const LwwMap&) = default;

 private:
  void escribir(const K& key, std::optional<V> valor, Timestamp ts) {
    auto it = entradas.find(key);
    if (it == entradas.end())
      entradas.emplace(key, Slot<V>{std::move(valor), ts});
    else if (it->second.ts < ts)
      it->second = Slot<V>{std::move(valor), ts};
  }
};

template <class K, class V>
void encode(base::compact::Writer& w, const LwwMap<K, V>& m) {
  w.varint(m.entradas.size());
  for (const auto& [k, s] : m.entradas) {
    encode(w, k);
    if (s.valor) {
      w.u8(1);
      encode(w, *s.valor);
    } else {
      w.u8(0);
    }
    w.varint(s.ts.contador);
    w.varint(s.ts.replica);
  }
}

// Reads a map from the reader's position; a key met twice keeps its later entry. Bytes after the
// last entry are left unread.
template <class K, class V>
std::optional<LwwMap<K, V>> decode_map(base::compact::Reader& r) {
  auto n = r.varint_u64();
  // Every entry takes at least one byte, so a count above the remaining input is a lie.
  if (!n || *n > r.remaining()) return std::nullopt;
  LwwMap<K, V> out;
  for (std::uint64_t i = 0; i < *n; ++i) {
    K key{};
    if (!decode(r, key)) return std::nullopt;
    auto vivo = r.u8();
    if (!vivo || *vivo > 1) return std::nullopt;
    Slot<V> s;
    if (*vivo == 1) {
      V v{};
      if (!decode(r, v)) return std::nullopt;
      s.valor = std::move(v);
    }
    auto c = r.varint_u64();
    auto rep = c ? r.varint_u64() : std::nullopt;
    if (!rep) return std::nullopt;
    s.ts = {*c, *rep};
    out.entradas.insert_or_assign(std::move(key), std::move(s));
  }
  return out;
}

}  // namespace crdt::map
