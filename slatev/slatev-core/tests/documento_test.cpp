/*
 * Tests the byte format of elements and documents, and the replica's behaviour. The first two
 * tests compare encodings with hand-written bytes and check that truncated or corrupted input is
 * refused. The rest drive Slatev through writes, merges, undo and redo, and the kLimite checks,
 * asserting on identifiers, timestamps and stacks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "slatev_core/slatev.hpp"

namespace slatev_core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Encodes a single element with the same encoder the document uses.
Bytes bytes_de(const Elemento& e) {
  base::compact::Writer w;
  encode(w, e);
  return w.take();
}

// Concatenates byte pieces in order, to build expected documents.
Bytes unir(std::initializer_list<Bytes> partes) {
  Bytes out;
  for (const Bytes& p : partes) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One element of each variant and its bytes, written out by hand.
struct Muestra {
  Elemento e;
  Bytes b;
};
// Built once. It covers every variant, absent and present colours, and a text with a multi-byte
// character.
const std::vector<Muestra>& muestras() {
  static const std::vector<Muestra> m = {
      {Trazo{{{1, 2}}, std::nullopt, 2.5f},
       {0, 1, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0, 0x00, 0x00, 0x20, 0x40}},
      {Texto{{0, 1}, "hé", 15, Color{1, 2, 3, 4}},
       {1, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 3, 'h', 0xC3, 0xA9, 0x00, 0x00, 0x70, 0x41, 1, 1, 2, 3, 4}},
      {Flecha{{0, 0}, {1, 1}, std::nullopt, 2},
       {2, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0, 0x00, 0x00, 0x00, 0x40}},
      {Rectangulo{1, 2, 3, 4, std::nullopt, 1, Color{9, 9, 9, 9}},
       {3,    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00,
        0x00, 0x80, 0x40, 0,    0x00, 0x00, 0x80, 0x3F, 1,    9,    9,    9,    9}},
      {Elipse{{1, 1}, {2, 2}, Color{5, 6, 7, 8}, 2, std::nullopt},
       {4,    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00,
        0x00, 0x00, 0x40, 1,    5,    6,    7,    8,    0x00, 0x00, 0x00, 0x40, 0}},
      {Funcion{"x", -1, 1, {0, 0}, 30, std::nullopt},
       {5, 1, 'x', 0x00, 0x00, 0x80, 0xBF, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xF0, 0x41, 0}},
  };
  return m;
}

TEST(Documento, ElementsEncodeToTheirBytes) {
  for (const Muestra& m : muestras()) {
    // The variant index is printed to identify a failing sample.
    EXPECT_EQ(bytes_de(m.e), m.b) << m.e.index();
    base::compact::Reader r(m.b);
    Elemento back;
    ASSERT_TRUE(decode(r, back)) << m.e.index();
    EXPECT_EQ(back, m.e);
  }
  // A live arrow under (1, 300) written at (5, 1), then a tombstone under (2, 1) at (300, 2).
  Doc d;
  d.set({1, 300}, muestras()[2].e, {5, 1});
  d.remove({2, 1}, {300, 2});
  Slatev s = Slatev::desde_doc(9, d);
  // The expected bytes embed the arrow's own encoding from muestras, so the document writes each
  // element with the element encoder between its entry's other fields.
  EXPECT_EQ(s.doc_a_bytes(), unir({{2, 1, 0xAC, 0x02, 1}, muestras()[2].b, {5, 1}, {2, 1, 0, 0xAC, 0x02, 2}}));
  EXPECT_EQ(Slatev::desde_doc(9, Doc{}).doc_a_bytes(), Bytes{0});
}

TEST(Documento, MalformedBytesGiveNone) {
  Doc d;
  // Sample i is stored under sequence i with counter i + 1, and a tombstone is added, so every
  // variant and a removed entry are covered.
  for (std::uint64_t i = 0; i < muestras().size(); ++i) d.set({3, i}, muestras()[i].e, {i + 1, 3});
  d.remove({4, 4}, {9, 4});
  const Bytes good = Slatev::desde_doc(1, d).doc_a_bytes();
  auto back = Slatev::doc_desde_bytes(good);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
  // Every strict prefix, the empty one included, must be refused.
  for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(Slatev::doc_desde_bytes(std::span(good).first(n))) << n;
  Bytes extra = good;
  extra.push_back(0xFF);
  // Trailing bytes after the last entry are ignored.
  EXPECT_TRUE(Slatev::doc_desde_bytes(extra));

  const Bytes max64 = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  const Bytes cases[] = {
      unir({max64, {1, 1, 0}}),  // 2^64 - 1 entries
      {1, 1,    1,    1,    1,    0,    0,    0,    0,    0,    0,  0,
       0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 'a'},                           // text of 2^62
      {1, 1, 1, 1, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 0},                 // 2^62 points
      {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0xC3, 'a', 0, 0, 0, 0, 0, 1, 1},               // bad UTF-8
      {1, 1, 1, 1, 6, 1, 1},                                                                    // no seventh variant
      {1, 1, 1, 2, 1, 1},                                                                       // live flag 2
      {1, 1, 1, 1, 0, 0, 2, 0, 0, 0, 0, 1, 1},                                                  // colour flag 2
      unir({{1, 1, 1, 0}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, {1}}),  // counter 2^63
      unir({{1, 1}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, {0, 1, 1}}),  // sequence 2^63
      {},
  };
  // The size identifies which case failed.
  for (const Bytes& b : cases) EXPECT_FALSE(Slatev::doc_desde_bytes(b)) << b.size();
}

Texto texto(const char* t) { return Texto{{0, 0}, t, 10, std::nullopt}; }

TEST(Pizarra, WritesCarryTheClockAndTheActor) {
  Slatev s = Slatev::desde_doc(7, Doc{});
  const auto id = s.agregar(texto("a"));
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, (Id{7, 1}));
  // The first write of actor 7 gets sequence 1 and counter 1.
  EXPECT_EQ(s.doc().slot(*id)->ts, (crdt::map::Timestamp{1, 7}));

  // Invalid UTF-8 is replaced, so the board stays readable.
  const auto mal = s.agregar(texto("a\xC3"));
  EXPECT_EQ(std::get<Texto>(*s.doc().get(*mal)).texto, "a\xEF\xBF\xBD");
  // The sanitised board still round-trips through bytes.
  EXPECT_TRUE(Slatev::doc_desde_bytes(s.doc_a_bytes()));

  // A merge raises the clock to the largest counter seen.
  Slatev otro = Slatev::desde_doc(8, Doc{});
  for (int i = 0; i < 40; ++i) (void)otro.agregar(texto("b"));
  for (int i = 0; i < 10; ++i) (void)s.agregar(texto("c"));
  // The two earlier writes plus these ten give 12, while otro's clock is 40.
  EXPECT_EQ(s.reloj(), 12u);
  ASSERT_TRUE(s.fusionar(otro.doc()));
  const auto nuevo = s.agregar(texto("d"));
  // After the merge the clock is 40, so the next counter is 41.
  EXPECT_EQ(s.doc().slot(*nuevo)->ts.contador, 41u);
}

TEST(Pizarra, UndoAndRedoRestoreWithNewTimestamps) {
  Slatev s = Slatev::desde_doc(1, Doc{});
  EXPECT_FALSE(s.deshacer());
  // A refused undo takes no timestamp.
  EXPECT_EQ(s.reloj(), 0u);

  const Id id = *s.agregar(texto("a"));
  EXPECT_EQ(s.deshacer(), id);
  EXPECT_EQ(s.doc().get(id), nullptr);
  // Undo writes a tombstone at counter 2 and redo restores the element at counter 3, each newer
  // than the write it reverses.
  EXPECT_EQ(s.doc().slot(id)->ts.contador, 2u);
  EXPECT_EQ(s.rehacer(), id);
  EXPECT_NE(s.doc().get(id), nullptr);
  EXPECT_EQ(s.doc().slot(id)->ts.contador, 3u);

  // A merge keeps the redo stack; a recorded change empties it.
  (void)s.deshacer();
  ASSERT_TRUE(s.fusionar(Doc{}));
  EXPECT_EQ(s.pila_rehacer().size(), 1u);
  ASSERT_TRUE(s.borrar({5, 5}));  // never used: a tombstone and a change with neither state
  EXPECT_TRUE(s.pila_rehacer().empty());
  EXPECT_TRUE(s.doc().slot({5, 5}) && !s.doc().slot({5, 5})->valor);
  EXPECT_FALSE(s.pila_deshacer().back().antes);
  EXPECT_FALSE(s.pila_deshacer().back().despues);

  // The history keeps the newest 256 changes.
  Slatev h = Slatev::desde_doc(2, Doc{});
  const Id primero = *h.agregar(texto("0"));
  // One add plus 256 edits makes 257 changes, so the add falls out of the history.
  for (int i = 1; i <= 256; ++i) ASSERT_TRUE(h.editar(primero, texto(std::to_string(i).c_str())));
  EXPECT_EQ(h.pila_deshacer().size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(h.deshacer());
  EXPECT_FALSE(h.deshacer());
  // With the add gone, 256 undos stop at the first text instead of removing the element.
  EXPECT_EQ(std::get<Texto>(*h.doc().get(primero)).texto, "0");
}

TEST(Pizarra, IdentifiersAndCountersNeverRepeatOrWrap) {
  // A reloaded board whose newest element was removed does not reuse its identifier.
  Slatev s = Slatev::desde_doc(3, Doc{});
  (void)s.agregar(texto("a"));
  const Id segundo = *s.agregar(texto("b"));
  ASSERT_TRUE(s.borrar(segundo));
  Slatev otra = Slatev::desde_doc(3, *Slatev::doc_desde_bytes(s.doc_a_bytes()));
  // The tombstone for sequence 2 is kept in the bytes, so the reload resumes at 3.
  EXPECT_EQ(otra.agregar(texto("c")), (Id{3, 3}));

  // A planted counter at the top is refused by a merge; a clock at the limit refuses writes.
  Doc plantado;
  // A counter at the top of u64 is above kLimite, so the merge must refuse it.
  plantado.set({9, 1}, texto("x"), {~std::uint64_t{0}, 9});
  const Doc antes = s.doc();
  EXPECT_FALSE(s.fusionar(plantado));
  EXPECT_EQ(s.doc(), antes);
  Doc tope;
  // The clock starts at kLimite - 1, so tic refuses every write.
  tope.set({3, 1}, texto("x"), {Slatev::kLimite - 1, 9});
  Slatev llena = Slatev::desde_doc(3, tope);
  EXPECT_FALSE(llena.agregar(texto("y")));
  EXPECT_FALSE(llena.editar({3, 1}, texto("y")));
  EXPECT_FALSE(llena.borrar({3, 1}));
  EXPECT_EQ(llena.doc(), tope);
  // Refused writes record nothing.
  EXPECT_TRUE(llena.pila_deshacer().empty());
}

}  // namespace
}  // namespace slatev_core
