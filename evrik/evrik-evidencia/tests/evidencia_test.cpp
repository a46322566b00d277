/*
 * Checks hash() against a table of fixed digests and, when b3sum is installed, against b3sum's
 * output; checks qbin's byte output, the exact Claim and Evidencia layouts and ids, the
 * attestation signing message, JSON round trips, and reader error texts. pattern() and curada()
 * build fixed inputs shared by several tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base_testing/temp_dir.hpp"
#include "evrik_evidencia/blake3.hpp"
#include "evrik_evidencia/evidencia.hpp"

using namespace evrik_evidencia;

namespace {

std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> v(n);
  // Byte i is i mod 251, so the pattern does not repeat on power-of-two boundaries.
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i % 251);
  return v;
}

std::string hex_of(const std::vector<std::uint8_t>& b) { return hex(b); }

// A fixed Linguistica/Corpus evidence in which only instante varies, so ids can be compared across
// calls.
Evidencia curada(std::uint64_t instante) {
  Evidencia e;
  e.claim = Claim{"astro.combinacion", "mars·virgo", {}}.id();
  e.especie = Especie{Especie::Linguistica{"quorin-evrik.curado", 1.0f, 0.0f, 0.0f}};
  e.fuente = Fuente{Fuente::Corpus{CorpusId{hash("plantilla")}, "plantilla"}};
  e.instante = instante;
  return e;
}

}  // namespace

TEST(Blake3, OfficialVectors) {
  struct Case {
    std::size_t len;  // of the byte-i-mod-251 input
    const char* digest;
  };
  const Case cases[] = {
      {0, "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
      {1, "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
      {1024, "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
      {1025, "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
      {2049, "5f4d72f40d7a5f82b15ca2b2e44b1de3c2ef86c426c95c1af0b6879522563030"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex(hash(pattern(c.len))), c.digest) << c.len;
  EXPECT_EQ(hex(hash(std::string_view("abc"))), "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
}

// Debian's b3sum (a test tool from the bootstrap list) on the block, chunk and tree edges.
TEST(Blake3, AgreesWithB3sumAtTheEdges) {
  // Skipped rather than failed when the b3sum command cannot run.
  if (std::system("b3sum --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "b3sum is not installed";
  base_testing::TempDir dir;
  // Sizes sit on and just past the 64- and 1024-byte boundaries and their multiples.
  for (std::size_t n : {63, 64, 65, 1023, 1024, 1025, 2048, 2049, 3072, 3073, 4097, 8193, 31745, 102400}) {
    const auto input = pattern(n);
    const auto path = dir.write("in.bin", std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
    const std::string cmd = "b3sum --no-names " + path.string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[128] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, p), nullptr);
    pclose(p);
    // With --no-names the first 64 characters of the output are the hex digest.
    EXPECT_EQ(hex(hash(input)), std::string(buf, 64)) << n;
  }
}

TEST(Qbin, IntegersTextsAndFloats) {
  struct Case {
    std::uint64_t v;
    const char* bytes;
  };
  for (const Case& c :
       {Case{0, "00"}, Case{127, "7f"}, Case{128, "8001"}, Case{300, "ac02"}, Case{~0ull, "ffffffffffffffffff01"}}) {
    qbin::Writer w;
    w.varint(c.v);
    EXPECT_EQ(hex_of(w.data()), c.bytes) << c.v;
  }
  qbin::Writer w;
  w.text(std::string(128, 'x'));
  // A 128-byte text needs a two-byte length varint, 80 01, so the total is 130 bytes.
  ASSERT_EQ(w.data().size(), 130u);
  EXPECT_EQ(w.data()[0], 0x80);
  EXPECT_EQ(w.data()[1], 0x01);
  qbin::Writer f;
  f.f32(1.0f);
  f.boolean(true);
  // 1.0f is written low byte first as 00 00 80 3f, followed by the boolean as 01.
  EXPECT_EQ(hex_of(f.data()), "0000803f01");
}

TEST(Claim, EncodingAndId) {
  const Claim c{"astro.combinacion", "mars·virgo", {}};
  qbin::Writer w;
  c.encode(w);
  // The total is 31 bytes: 1 + 17 for espacio, 1 + 11 for enunciado (the middle dot takes two
  // UTF-8 bytes), and 1 for an empty reference count.
  EXPECT_EQ(w.data().size(), 31u);
  EXPECT_EQ(hex_of(w.data()), "11617374726f2e636f6d62696e6163696f6e0b6d617273c2b7766972676f00");
  EXPECT_EQ(c.id().hex(), "4d49bf7416f60cb35aef54e5276e31bf132a34483fb3e29d01e9063880581d2b");
  EXPECT_EQ(hex(hash(std::string_view("plantilla — reemplaza por tu cita y su autor"))),
            "bb59844aaea552529a9ad9f4c4800e306fc6d297044208ff5557b183c8fa9ccb");
}

TEST(Evidencia, LayoutAndIds) {
  const Evidencia e = curada(7);
  qbin::Writer w;
  e.encode(w);
  const auto& b = w.data();
  // claim (32) · especie 01 · "quorin-evrik.curado" (1 + 19) · three f32 (12) · fuente 01 · corpus (32)
  // · "plantilla" (1 + 9) · instante (1)
  ASSERT_EQ(b.size(), 32u + 1 + 20 + 12 + 1 + 32 + 10 + 1);
  EXPECT_EQ(b[32], 0x01);
  // Offset 53 is 32 claim bytes + 1 tag + 20 for the model text; the twelve score bytes then end
  // at 65, where the fuente tag sits.
  EXPECT_EQ(hex_of({b.begin() + 53, b.begin() + 65}), "0000803f0000000000000000");
  EXPECT_EQ(b[65], 0x01);
  EXPECT_EQ(b.back(), 7);

  Evidencia mec = e;
  mec.especie = Especie{Especie::Mecanica{"v", true}};
  mec.fuente = Fuente{Fuente::Agente{Bytes32{1, 2, 3}}};
  qbin::Writer m;
  mec.encode(m);
  // especie 00 · "v" · rechazo 01 · fuente 00 · agent (32) · instante
  std::string want =
      "00017601"
      "00"
      "010203";
  // The three id bytes plus 29 zero bytes (58 hex digits) make the 32-byte agent id.
  want.append(58, '0');
  want.append("07");
  EXPECT_EQ(hex_of({m.data().begin() + 32, m.data().end()}), want);

  // Ids are deterministic, and changing only instante changes them.
  EXPECT_EQ(curada(7).id(), e.id());
  EXPECT_NE(curada(8).id(), e.id());

  const Atestacion a{e, {}, {}, Veredicto::SinVerificar};
  const auto msg = a.mensaje_de_firma();
  // The 28-byte prefix is followed by exactly the evidence's own encoding.
  EXPECT_EQ(std::string(msg.begin(), msg.begin() + 28), "brimvale.evrik.atestacion.v1");
  EXPECT_EQ(std::vector<std::uint8_t>(msg.begin() + 28, msg.end()), b);
  EXPECT_EQ(a.evidencia_id(), e.id());
}

TEST(Evidencia, JsonRoundTripAndReaderTexts) {
  // Bytes32{9} sets only the first byte, and the rest stay zero.
  Atestacion a{curada(5), Bytes32{9}, {1, 2}, Veredicto::Valida};
  base::json::Writer w;
  a.write_json(w);
  auto back = base::json::read_text(w.text(), Atestacion::read_json);
  ASSERT_TRUE(back.has_value()) << back.error().display();
  EXPECT_EQ(*back, a);

  Evidencia mec = curada(1);
  mec.especie = Especie{Especie::Mecanica{"v", true}};
  mec.fuente = Fuente{Fuente::Agente{Bytes32{1}}};
  base::json::Writer wm;
  mec.write_json(wm);
  EXPECT_EQ(base::json::read_text(wm.text(), Evidencia::read_json).value(), mec);

  // Returns the message of a read that is expected to fail.
  auto err = [](std::string_view text, auto read) { return base::json::read_text(text, read).error().message(); };
  EXPECT_EQ(err("5", ClaimId::read_json), "invalid type: integer `5`, expected tuple struct ClaimId");
  EXPECT_EQ(err("[1]", CorpusId::read_json), "invalid length 1, expected an array of length 32");
  EXPECT_EQ(err("1", Claim::read_json), "invalid type: integer `1`, expected struct Claim");
  EXPECT_EQ(err("1", Fuente::read_json), "invalid type: integer `1`, expected enum Fuente");
  EXPECT_EQ(err(R"("Corpus")", Fuente::read_json), "invalid type: null, expected struct variant Fuente::Corpus");
  EXPECT_EQ(err(R"({"Otra": 1})", Especie::read_json), "unknown variant `Otra`, expected `Mecanica` or `Linguistica`");
}
