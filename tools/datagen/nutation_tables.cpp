// Tables of the Earth-orientation models in quorin-core: the IAU 2000A nutation series
// (luni-solar and planetary) and the IAU 2006 series of the CIO locator.
#include <climits>
#include <cstdint>

#include "datagen.hpp"

namespace datagen {
namespace {

// Formats a row's source line number as the location prefix that every error message here starts
// with.
std::string where(const Row& r) { return "line " + std::to_string(r.line); }

// An integer column that must fit the table's storage type.
std::string bounded(const std::string& path, const Row& r, std::size_t col, long lo, long hi) {
  // Parses the cell as an integer and rejects it unless lo <= v <= hi; the text returned is the
  // parsed value printed again, not the cell as written.
  long v = integer(path, r, col);
  if (v < lo || v > hi)
    fail(path, where(r) + ": column " + std::to_string(col + 1) + " out of range: " + std::to_string(v));
  return std::to_string(v);
}

// Every row kind here has a fixed width, so a missing or extra cell is an error rather than being
// padded or ignored.
void expect_columns(const std::string& path, const Row& r, std::size_t n) {
  if (r.cells.size() != n)
    fail(path, where(r) + ": expected " + std::to_string(n) + " columns, found " + std::to_string(r.cells.size()));
}

// 678 terms: five Delaunay multipliers, then A, A', A'' of dpsi and B, B', B'' of deps.
std::string gen_lunisolar(const std::string& path) {
  auto rows = read_tsv(path);
  // The row count is checked before any row is read, so a truncated file fails at once.
  expect_count(path, "IAU 2000A luni-solar series", rows.size(), 678);
  std::string body;
  for (const Row& r : rows) {
    expect_columns(path, r, 11);
    body += "    {{";
    // The five multipliers must fit a signed char (SCHAR_MIN..SCHAR_MAX), so 127 passes and 128
    // fails.
    for (std::size_t c = 0; c < 5; ++c) body += (c ? ", " : "") + bounded(path, r, c, SCHAR_MIN, SCHAR_MAX);
    body += "}, ";
    // Columns 5..10 are the six coefficients; the separator goes before every value but the first,
    // which is what c > 5 tests.
    for (std::size_t c = 5; c < 11; ++c) body += (c > 5 ? ", " : "") + real(path, r, c);
    body += "},\n";
  }
  // The table sits in an unnamed namespace and is exported twice: as a plain copy, and as a
  // constinit array that prepare_lunisolar must build from TABLE at compile time.
  return header(path) +
         "#include \"quorin_core/nutation_series.hpp\"\n\n"
         "namespace quorin_core::series {\n\n"
         "namespace {\nconstexpr std::array<LunisolarTerm, 678> TABLE = {{\n" +
         body +
         "}};\n}  // namespace\n\n"
         "const std::array<LunisolarTerm, 678> IAU2000A_LUNISOLAR = TABLE;\n"
         "constinit const std::array<LunisolarEval, 678> IAU2000A_LUNISOLAR_EVAL = prepare_lunisolar(TABLE);\n\n"
         "}  // namespace quorin_core::series\n";
}

// 687 terms: 13 multipliers (l F D Om Me Ve Ea Ma Ju Sa Ur Ne pA), then S, C of dpsi, S', C' of deps.
std::string gen_planetary(const std::string& path) {
  auto rows = read_tsv(path);
  expect_count(path, "IAU 2000A planetary series", rows.size(), 687);
  std::string body;
  for (const Row& r : rows) {
    expect_columns(path, r, 17);
    body += "    {{";
    for (std::size_t c = 0; c < 13; ++c) body += (c ? ", " : "") + bounded(path, r, c, SCHAR_MIN, SCHAR_MAX);
    body += "}, ";
    // These four coefficients are written as integers in the int32 range, not as reals like the
    // luni-solar ones.
    for (std::size_t c = 13; c < 17; ++c) body += (c > 13 ? ", " : "") + bounded(path, r, c, INT32_MIN, INT32_MAX);
    body += "},\n";
  }
  return header(path) +
         "#include \"quorin_core/nutation_series.hpp\"\n\n"
         "namespace quorin_core::series {\n\n"
         "namespace {\nconstexpr std::array<PlanetaryTerm, 687> TABLE = {{\n" +
         body +
         "}};\n}  // namespace\n\n"
         "const std::array<PlanetaryTerm, 687> IAU2000A_PLANETARY = TABLE;\n"
         "constinit const std::array<PlanetaryEval, 687> IAU2000A_PLANETARY_EVAL = prepare_planetary(TABLE);\n\n"
         "}  // namespace quorin_core::series\n";
}

// The POLY row (t^0..t^5), then terms by power 0..4 with 33/3/25/4/1 rows.
std::string gen_s06(const std::string& path) {
  auto rows = read_tsv(path);
  // Expected rows per power t^0..t^4, 66 in all.
  const std::size_t want[5] = {33, 3, 25, 4, 1};
  std::string poly, blocks[5];
  std::size_t got[5] = {}, n_poly = 0;
  // Starting at 0 makes powers non-decreasing; POLY rows skip this check, so they may appear
  // anywhere in the file.
  long last_power = 0;
  for (const Row& r : rows) {
    // The empty check guards cells[0]; a row whose first cell is POLY is the polynomial, any other
    // row is a term.
    if (!r.cells.empty() && r.cells[0] == "POLY") {
      expect_columns(path, r, 7);
      for (std::size_t c = 1; c < 7; ++c) poly += (c > 1 ? ", " : "") + real(path, r, c);
      ++n_poly;
      continue;
    }
    expect_columns(path, r, 11);
    long p = integer(path, r, 0);
    // The range test comes before got[p] indexes the array; a power-1 row after a power-2 row
    // fails as out of order.
    if (p < 0 || p > 4 || p < last_power) fail(path, where(r) + ": power " + std::to_string(p) + " out of order");
    last_power = p;
    ++got[p];
    std::string& b = blocks[p];
    b += "    {{";
    // Cells 1..8 are eight small multipliers; cells 9 and 10 are the two real coefficients.
    for (std::size_t c = 1; c < 9; ++c) b += (c > 1 ? ", " : "") + bounded(path, r, c, SCHAR_MIN, SCHAR_MAX);
    b += "}, " + real(path, r, 9) + ", " + real(path, r, 10) + "},\n";
  }
  // Counts are checked after the loop, once every row has been seen.
  expect_count(path, "CIO locator polynomial", n_poly, 1);
  for (int p = 0; p < 5; ++p) expect_count(path, "CIO locator terms of t^" + std::to_string(p), got[p], want[p]);
  std::string out = header(path) +
                    "#include \"quorin_core/cio_series.hpp\"\n\n"
                    "namespace quorin_core::series {\n\n"
                    "const std::array<double, 6> S06_POLYNOMIAL = {" +
                    poly + "};\n\n";
  // Each block is declared with its expected size, which the counts above have already matched.
  for (int p = 0; p < 5; ++p)
    out += "const std::array<CioTerm, " + std::to_string(want[p]) + "> S06_T" + std::to_string(p) + " = {{\n" +
           blocks[p] + "}};\n\n";
  return out + "}  // namespace quorin_core::series\n";
}

// Each generator is registered under the name that selects it.
const Register lunisolar("iau2000a_lunisolar", gen_lunisolar);
const Register planetary("iau2000a_planetary", gen_planetary);
const Register s06("iau2006_s06", gen_s06);

}  // namespace
}  // namespace datagen
