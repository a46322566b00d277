/*
 * Tests opening catalogue files: header checks in a fixed order, system errors that quote the
 * path, a round trip of synthetic stars, and damaged files that must either fail to open or hand
 * out only ranges lying inside the file. Files come from catalog_bytes, held in a memory file or a
 * temporary directory, and are read back through Catalog::open, stars_in_pixel and cone_search.
 * The escritura helpers are checked as well: the byte layout bytes_de produces, and the seeding,
 * ranges and spread of cielo_sintetico.
 */
#include "quorin_catalog/catalog.hpp"

#include <gtest/gtest.h>

#include <random>

#include "base_testing/temp_dir.hpp"
#include "catalog_files.hpp"
#include "quorin_catalog/cone.hpp"
#include "quorin_catalog/escritura.hpp"

namespace quorin_catalog::query {
namespace {

using catalog::Catalog;
using catalog::CatalogError;
using catalog_files::catalog_bytes;
using catalog_files::header_bytes;
using catalog_files::put;

using catalog_files::MemFile;

// Gives the error text, or "opened" when open succeeds, so each case can be checked as one string
// compare.
std::string error_of(const std::string& bytes) {
  MemFile f(bytes);
  auto c = Catalog::open(f.path());
  return c ? std::string("opened") : c.error().display();
}

TEST(CatalogOpen, HeaderErrorsInOrder) {
  // Only the four magic bytes are replaced; the rest is a valid order-0 header, so the magic check
  // alone can reject it.
  std::string pk = header_bytes(0, 1, 12, 0);
  pk[0] = 80, pk[1] = 75, pk[2] = 3, pk[3] = 4;
  // Order 0 has 12 pixels, so the offset table ends at 64 + 16·12 = 256 bytes; 200 bytes pass the
  // header checks but not the table check.
  std::string order0 = header_bytes(0, 1, 12, 0);
  order0.resize(200);
  // nside matches 2^31 and the file is padded to 256 bytes, so the refusal can come only from the
  // bound on the order.
  std::string big_order = header_bytes(31, 1u << 31, 0, 0);
  big_order.resize(256);
  const struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {std::string(63, 'Q'), "Catalog file too small: 63 bytes"},
      {"", "Catalog file too small: 0 bytes"},
      {pk, "Invalid catalog magic: expected [81, 67, 65, 84], got [80, 75, 3, 4]"},
      // The magic is checked before the version, the version before the numbers.
      {header_bytes(3, 7, 700, 0, 2), "Unsupported catalog version: expected 1, got 2"},
      {header_bytes(3, 7, 768, 0), "Inconsistent nside: order 3 implies nside 8, got 7"},
      {header_bytes(3, 8, 700, 0), "Inconsistent npix: nside 8 implies npix 768, got 700"},
      {order0, "Catalog file too small for offset table: 200 bytes, expected at least 256"},
      // Orders past 29 overflow the index arithmetic: refused, whatever nside says.
      {big_order, "Inconsistent nside: order 31 implies nside 2147483648, got 2147483648"},
      {header_bytes(30, 1u << 30, 12ull << 60, 0),
       "Inconsistent nside: order 30 implies nside 1073741824, got 1073741824"},
      {header_bytes(4294967295u, 0, 0, 0), "Inconsistent nside: order 4294967295 implies nside 2^4294967295, got 0"},
      // 64 + 16·npix does not fit in 64 bits at order 29.
      {header_bytes(29, 1u << 29, 12ull << 58, 0),
       "Catalog file too small for offset table: 64 bytes, expected at least 18446744073709551615"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.error);
}

TEST(CatalogOpen, SystemErrorsNameThePath) {
  base_testing::TempDir dir;
  // The quotes in the name come back backslash-escaped in the message, and the cause keeps the
  // system error number, 2 for a missing file.
  auto missing = Catalog::open(dir / "no \"such\".bin");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind(), CatalogError::Kind::Open);
  EXPECT_EQ(missing.error().display(),
            "Failed to open catalog file: \"" + (dir / "no \\\"such\\\".bin").string() + "\"");
  EXPECT_NE(missing.error().cause().find("os error 2"), std::string::npos);

  // A directory gets past the open step, so the error comes from the mapping step, again naming
  // the path.
  auto folder = Catalog::open(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().display(), "Failed to memory-map catalog file: \"" + dir.path().string() + "\"");
}

TEST(CatalogOpen, RoundTripAndDisplay) {
  base_testing::TempDir dir;
  auto stars = escritura::cielo_sintetico(3000, 42);
  // Non-zero values in fields that cielo_sintetico leaves unset show that those fields survive the
  // file too.
  stars[5].pm_ra_mas_yr = -546.01;
  stars[5].aux = 0.25;
  stars[5].aux_code = 7;
  auto c = Catalog::open(dir.write("c.bin", catalog_bytes(2, stars)));
  ASSERT_TRUE(c) << c.error().display();
  // Order 2 gives nside 4 and 12·4·4 = 192 pixels; 3000 stars over them average 15.625, printed as
  // 15.6.
  EXPECT_EQ(c->npix(), 192u);
  EXPECT_EQ(c->header().display(),
            "HEALPix order: 2\nnside: 4\nnpix: 192\nTotal stars: 3000\nEpoch: J2016.0\nMagnitude limit: 9.00\n"
            "Average stars per pixel: 15.6");

  std::map<std::uint64_t, catalog::StarRecord> read;
  for (std::uint64_t p = 0; p < c->npix(); ++p)
    for (const auto& s : c->stars_in_pixel(p)) {
      // Each record comes back under the pixel its own position maps to at order 2.
      EXPECT_EQ(healpix::ang2pix_nest(2, s.ra_deg, s.dec_deg), p);
      read.emplace(s.id, s);
    }
  ASSERT_EQ(read.size(), stars.size());
  for (const auto& s : stars) EXPECT_EQ(read.at(s.id), s);
  // Pixel numbers at or past npix, UINT64_MAX among them, give an empty range rather than failing.
  EXPECT_TRUE(c->stars_in_pixel(192).empty());
  EXPECT_TRUE(c->stars_in_pixel(UINT64_MAX).empty());

  // A catalogue that moves keeps its mapping.
  Catalog moved = std::move(*c);
  EXPECT_EQ(moved.header().total_stars, 3000u);
}

TEST(CatalogOpen, AverageLine) {
  catalog::CatalogHeader h{12, 30, 2016.0, 0, 1, 6.5f};
  const std::string text = h.display();
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "Average stars per pixel: 2.5");
}

// Every pixel the reader hands out lies inside the file.
void expect_in_file(const Catalog& c) {
  const auto file = c.bytes();
  for (std::uint64_t p = 0; p < c.npix(); ++p) {
    const auto r = c.stars_in_pixel(p);
    if (r.empty()) continue;
    EXPECT_GE(r.bytes().data(), file.data());
    EXPECT_LE(r.bytes().data() + r.bytes().size(), file.data() + file.size());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r.bytes().data()) % 8, 0u);
  }
  // A radius of 180 degrees takes in the whole sky, so the search may return at most what the
  // pixel ranges hold.
  auto all = cone::cone_search(c, {0, 0, 180, std::nullopt, std::nullopt, std::nullopt});
  std::size_t in_pixels = 0;
  for (std::uint64_t p = 0; p < c.npix(); ++p) in_pixels += c.stars_in_pixel(p).size();
  EXPECT_LE(all.size(), in_pixels);
}

TEST(CatalogOpen, DamagedFilesGiveAnErrorOrOnlyInFileStars) {
  // Order 0 gives 12 pixels, so the table ends at 256 and the 40 records of 56 bytes each follow
  // it.
  const std::string good = catalog_bytes(0, escritura::cielo_sintetico(40, 3));
  const std::size_t table_end = 64 + 16 * 12;

  // Every truncation.
  for (std::size_t len = 0; len < good.size(); ++len) {
    MemFile f(good.substr(0, len));
    auto c = Catalog::open(f.path());
    if (len < 64) {
      ASSERT_FALSE(c);
      EXPECT_EQ(c.error().display(), "Catalog file too small: " + std::to_string(len) + " bytes");
    } else if (len < table_end) {
      ASSERT_FALSE(c);
      EXPECT_EQ(c.error().kind(), CatalogError::Kind::OffsetTable);
    } else {
      ASSERT_TRUE(c);
      expect_in_file(*c);
      // Whole pixels survive: a pixel is either all there or left out.
      std::size_t kept = 0;
      for (std::uint64_t p = 0; p < 12; ++p) kept += c->stars_in_pixel(p).size();
      // For example, len 300 leaves 44 bytes past the table, less than one record, so no pixel may
      // report a star.
      EXPECT_LE(kept * 56, len - table_end);
    }
  }

  // Index entries pointing far away, with offsets that wrap, or at odd places.
  const std::uint64_t offsets[] = {UINT64_MAX, UINT64_MAX - 255, UINT64_MAX - 64 - 16 * 12 + 1, 1ull << 63, 1, 4, 12};
  // UINT64_MAX − 255 wraps to 0 when the 256 bytes before the records are added; 1, 4 and 12 are
  // not multiples of 8; 1 << 63 lies far past any file.
  for (std::uint64_t off : offsets) {
    std::string bad = good;
    // Pixel 4's entry holds its offset at 64 + 16·4 = 128 and its count at 136; a count of one
    // makes the bad offset matter.
    put(bad, 64 + 16 * 4, off);
    put(bad, 64 + 16 * 4 + 8, std::uint32_t{1});
    MemFile f(bad);
    auto c = Catalog::open(f.path());
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->stars_in_pixel(4).empty()) << off;
    expect_in_file(*c);
  }
  // A count whose byte length overflows.
  std::string huge = good;
  // Pixel 0's count sits at 64 + 8 = 72; 56 × 4294967295 is about 2.4e11 bytes, past 32 bits and
  // far past the file.
  put(huge, 64 + 8, UINT32_MAX);
  MemFile hf(huge);
  auto hc = Catalog::open(hf.path());
  ASSERT_TRUE(hc);
  EXPECT_TRUE(hc->stars_in_pixel(0).empty());

  // Seeded random byte flips.
  std::mt19937_64 rng(20261214);
  // Each of 300 seeded rounds overwrites 1 to 8 random bytes; a file that still opens must keep
  // every range inside it.
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < flips; ++i) bad[rng() % bad.size()] = static_cast<char>(rng());
    MemFile f(bad);
    auto c = Catalog::open(f.path());
    if (c) expect_in_file(*c);
  }
}

// Id 32349 is 0x7E5D, so byte 0 is 0x5D and byte 1 is 0x7E: values go low byte first, with ra at
// 8, mag at 48 and 0x1234 at 52.
TEST(Escritura, RecordBytes) {
  catalog::StarRecord s{32349, 101.2872, -16.7161, -546.01, -1223.07, 0.5, -1.46f, 0x1234, 0xffff};
  const auto b = escritura::bytes_de(s);
  auto at = [&](std::size_t i) { return std::to_integer<int>(b[i]); };
  EXPECT_EQ(at(0), 32349 & 0xff);
  EXPECT_EQ(at(1), 32349 >> 8);
  double ra;
  std::memcpy(&ra, b.data() + 8, 8);
  EXPECT_EQ(ra, 101.2872);
  float mag;
  std::memcpy(&mag, b.data() + 48, 4);
  EXPECT_EQ(mag, -1.46f);
  EXPECT_EQ(at(52), 0x34);
  EXPECT_EQ(at(53), 0x12);
  // The last value given is 0xffff, yet bytes 54 and 55 read zero because bytes_de copies only the
  // first 54 bytes.
  EXPECT_EQ(at(54), 0);
  EXPECT_EQ(at(55), 0);
}

TEST(Escritura, SyntheticSky) {
  EXPECT_TRUE(escritura::cielo_sintetico(0, 99).empty());
  const auto a = escritura::cielo_sintetico(5000, 0);
  // Seeds 0 and 1 give the same sky because the lowest bit of the seed is forced on.
  EXPECT_EQ(a, escritura::cielo_sintetico(5000, 1));
  EXPECT_NE(a, escritura::cielo_sintetico(5000, 2));
  ASSERT_EQ(a.size(), 5000u);
  std::size_t north = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].id, i + 1);
    // mag is 2 + 16·u³ with u in [0, 1), which keeps it between 2 and 18.
    EXPECT_GE(a[i].mag, 2.0f);
    EXPECT_LE(a[i].mag, 18.0f);
    EXPECT_GE(a[i].ra_deg, 0.0);
    EXPECT_LT(a[i].ra_deg, 360.0);
    EXPECT_EQ(a[i].pm_ra_mas_yr, 0.0);
    north += a[i].dec_deg > 0;
  }
  // Uniform over the sphere: about half in each hemisphere.
  EXPECT_NEAR(static_cast<double>(north) / 5000.0, 0.5, 0.03);
}

}  // namespace
}  // namespace quorin_catalog::query
