// Tables of the coordinate module: the epv00 Earth/Sun series used by aberration, and the two
// IERS Earth-orientation series (C04 and finals2000A), which are packed as scaled integers,
// delta-coded per column and compressed with zstd so the program carries them small.
#include <zstd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "datagen.hpp"

namespace datagen {
namespace {

// ---------------------------------------------------------------------------------------------
// epv00

struct EpvTable {
  const char* name;
  std::size_t rows;
};

// Earth heliocentric (e) and Sun barycentric (s) tables by power of t and axis, in the order
// the evaluator walks them.
constexpr EpvTable EPV_TABLES[] = {
    {"e0x", 501}, {"e1x", 79}, {"e2x", 5}, {"e0y", 501}, {"e1y", 80}, {"e2y", 5}, {"e0z", 137}, {"e1z", 12}, {"e2z", 3},
    {"s0x", 212}, {"s1x", 50}, {"s2x", 9}, {"s0y", 213}, {"s1y", 50}, {"s2y", 9}, {"s0z", 69},  {"s1z", 14}, {"s2z", 2},
};

struct FirstRow {
  const char* table;
  double a, b, c;
};

// First rows the published tables are known by; a mismatch means a wrong or shifted file.
constexpr FirstRow EPV_FIRST_ROWS[] = {
    {"e0x", 0.9998292878132, 1.753485171504, 6.283075850446},
    {"e0y", 0.9998921098898, 0.1826583913846, 6.283075850446},
    {"s0x", 0.00495675753641, 3.741073751789, 0.5296909721118},
    {"e1x", 1.234046326004e-6, 0.0, 0.0},
    {"e2x", -4.143818297913e-11, 0.0, 0.0},
};

std::string gen_epv00(const std::string& path) {
  auto rows = read_tsv(path);
  std::string body;
  std::string offsets;
  std::size_t start = 0;
  for (const EpvTable& t : EPV_TABLES) {
    std::size_t first = 0;
    // Rows of one table are contiguous in the file; find where this one starts.
    while (first < rows.size() && (rows[first].cells.empty() || rows[first].cells[0] != t.name)) ++first;
    if (first == rows.size()) fail(path, std::string("table ") + t.name + " not found");
    std::size_t end = first;
    while (end < rows.size() && !rows[end].cells.empty() && rows[end].cells[0] == t.name) {
      if (integer(path, rows[end], 1) != static_cast<long>(end - first + 1))
        fail(path, "line " + std::to_string(rows[end].line) + ": rows of " + t.name + " out of order");
      ++end;
    }
    expect_count(path, std::string("epv00 table ") + t.name, end - first, t.rows);
    for (const FirstRow& f : EPV_FIRST_ROWS) {
      if (std::string_view(f.table) != t.name) continue;
      const Row& r = rows[first];
      if (std::strtod(real(path, r, 2).c_str(), nullptr) != f.a ||
          std::strtod(real(path, r, 3).c_str(), nullptr) != f.b ||
          std::strtod(real(path, r, 4).c_str(), nullptr) != f.c)
        fail(path, std::string("first row of ") + t.name + " differs from the published table");
    }
    offsets += "    {" + std::to_string(start) + ", " + std::to_string(t.rows) + "},  // " + t.name + "\n";
    for (std::size_t i = first; i < end; ++i)
      body += "    {" + real(path, rows[i], 2) + ", " + real(path, rows[i], 3) + ", " + real(path, rows[i], 4) + "},\n";
    start += t.rows;
  }
  expect_count(path, "epv00 rows", rows.size(), start);
  return header(path) +
         "#include \"epv00_tables.hpp\"\n\n"
         "namespace quorin_coords::aberration::detail {\n\n"
         "const std::array<Epv00Term, " +
         std::to_string(start) + "> EPV00_TERMS = {{\n" + body +
         "}};\n\n"
         "const std::array<Epv00Slice, 18> EPV00_TABLES = {{\n" +
         offsets +
         "}};\n\n"
         "}  // namespace quorin_coords::aberration::detail\n";
}

// ---------------------------------------------------------------------------------------------
// Earth-orientation series

// Scaled integers of one daily entry: MJD in 0.01 d, pole in µas, UT1−UTC and LOD in 0.1 µs,
// dX/dY in µas. Both published formats give exactly these decimals, so the packing is lossless
// and the program rebuilds the same doubles a decimal reader would.
constexpr int EOP_COLUMNS = 7;
constexpr int EOP_DECIMALS[EOP_COLUMNS] = {2, 6, 6, 7, 7, 3, 3};
// Limits the program's records accept, in the same scaled units; the build fails beyond them.
constexpr std::int64_t EOP_LIMITS[EOP_COLUMNS] = {0, 6000000, 6000000, 10000000, 100000, 1000000, 1000000};
const char* const EOP_NAMES[EOP_COLUMNS] = {"MJD", "x", "y", "UT1-UTC", "LOD", "dX", "dY"};

using EopRow = std::array<std::int64_t, EOP_COLUMNS>;

bool is_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// A decimal number as an integer count of 10^-decimals; digits beyond that must be zeros.
bool scaled(std::string_view s, int decimals, std::int64_t& out) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  bool neg = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    neg = s.front() == '-';
    s.remove_prefix(1);
  }
  std::int64_t v = 0;
  int frac = -1, digits = 0;
  for (char ch : s) {
    if (ch == '.') {
      if (frac >= 0) return false;
      frac = 0;
      continue;
    }
    if (ch < '0' || ch > '9') return false;
    ++digits;
    if (frac >= 0 && frac == decimals) {
      if (ch != '0') return false;
      continue;
    }
    if (v > 100000000000LL) return false;
    v = v * 10 + (ch - '0');
    if (frac >= 0) ++frac;
  }
  if (digits == 0) return false;
  for (int k = frac < 0 ? 0 : frac; k < decimals; ++k) v *= 10;
  out = neg ? -v : v;
  return true;
}

void check_row(const std::string& path, int line, const EopRow& row, const std::vector<EopRow>& rows) {
  for (int c = 1; c < EOP_COLUMNS; ++c)
    if (std::llabs(row[c]) > EOP_LIMITS[c])
      fail(path, "line " + std::to_string(line) + ": " + EOP_NAMES[c] + " beyond the accepted limit");
  if (!rows.empty() && row[0] <= rows.back()[0])
    fail(path, "line " + std::to_string(line) + ": dates not strictly ascending");
}

std::string pack(const std::string& path, const std::vector<EopRow>& rows, const std::string& symbol) {
  if (rows.empty()) fail(path, "no usable rows");
  // Column-major deltas compress far better than rows of absolute values.
  std::string raw;
  raw.reserve(rows.size() * EOP_COLUMNS * 4);
  for (int c = 0; c < EOP_COLUMNS; ++c) {
    std::int64_t prev = 0;
    for (const EopRow& r : rows) {
      std::int64_t d = r[c] - prev;
      prev = r[c];
      if (d < INT32_MIN || d > INT32_MAX)
        fail(path, "a step in column " + std::string(EOP_NAMES[c]) + " is too large to pack");
      auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(d));
      for (int k = 0; k < 4; ++k) raw.push_back(static_cast<char>((u >> (8 * k)) & 0xFFu));
    }
  }
  std::string packed(ZSTD_compressBound(raw.size()), '\0');
  std::size_t n = ZSTD_compress(packed.data(), packed.size(), raw.data(), raw.size(), 19);
  if (ZSTD_isError(n)) fail(path, std::string("zstd: ") + ZSTD_getErrorName(n));
  packed.resize(n);

  // A string literal compiles much faster than a brace list of the same bytes.
  std::string lit;
  lit.reserve(n * 4 + n / 8);
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 32 == 0) lit += i == 0 ? "    \"" : "\"\n    \"";
    static const char* hex = "0123456789abcdef";
    auto b = static_cast<unsigned char>(packed[i]);
    lit += "\\x";
    lit += hex[b >> 4];
    lit += hex[b & 15];
  }
  lit += "\"";
  return header(path) +
         "#include \"eop_table_data.hpp\"\n\n"
         "namespace quorin_coords::eop::detail {\n\n"
         "namespace {\n"
         "const unsigned char BYTES[" +
         std::to_string(n + 1) + "] =\n" + lit +
         ";\n"
         "}  // namespace\n\n"
         "const PackedEopSeries " +
         symbol + " = {BYTES, " + std::to_string(n) + ", " + std::to_string(rows.size()) +
         "};\n\n"
         "}  // namespace quorin_coords::eop::detail\n";
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "cannot open the file");
  std::vector<std::string> lines;
  std::string s;
  while (std::getline(in, s)) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines.push_back(s);
  }
  return lines;
}

// IERS EOP C04: a free-form header, then one row of 16 numbers per day. dX and dY are given in
// arcseconds; the packed series holds them in mas.
std::string gen_eop_c04(const std::string& path) {
  std::vector<EopRow> rows;
  int line = 0;
  for (const std::string& text : read_lines(path)) {
    ++line;
    std::istringstream ss(text);
    std::vector<std::string> tok;
    for (std::string t; ss >> t;) tok.push_back(t);
    if (tok.empty()) continue;
    std::int64_t year = 0;
    bool data = tok.size() == 16 && scaled(tok[0], 0, year) && year >= 1900;
    if (!data) {
      if (!rows.empty()) fail(path, "line " + std::to_string(line) + ": not a C04 data row");
      continue;  // header
    }
    EopRow r{};
    // dX/dY in arcsec with 6 decimals are µas; the other columns keep their own units.
    const int col_of[EOP_COLUMNS] = {3, 4, 5, 6, 7, 8, 9};
    for (int c = 0; c < EOP_COLUMNS; ++c)
      if (!scaled(tok[col_of[c]], c >= 5 ? 6 : EOP_DECIMALS[c], r[c]))
        fail(path, "line " + std::to_string(line) + ": unreadable " + EOP_NAMES[c] + " '" + tok[col_of[c]] + "'");
    if (!rows.empty() && r[0] != rows.back()[0] + 100)
      fail(path, "line " + std::to_string(line) + ": C04 rows must follow day by day");
    check_row(path, line, r, rows);
    rows.push_back(r);
  }
  return pack(path, rows, "C04_SERIES");
}

// IERS finals2000A: the Bulletin A columns the program's own finals reader uses (1-based
// columns 8–15 MJD, 19–27 x, 38–46 y, 59–68 UT1−UTC, 80–86 LOD in ms, 98–106 dX, 117–125 dY in
// mas). Lines without the required values (the date-only tail of the file) are skipped.
std::string gen_eop_finals(const std::string& path) {
  struct Field {
    std::size_t from, to;  // 1-based, inclusive
  };
  const Field fields[EOP_COLUMNS] = {{8, 15}, {19, 27}, {38, 46}, {59, 68}, {80, 86}, {98, 106}, {117, 125}};
  // LOD is in ms with 4 decimals: the same count is 0.1 µs.
  const int decimals[EOP_COLUMNS] = {2, 6, 6, 7, 4, 3, 3};
  std::vector<EopRow> rows;
  int line = 0;
  for (const std::string& text : read_lines(path)) {
    ++line;
    if (text.size() < 79) continue;
    auto cut = [&](int c) -> std::string_view {
      if (text.size() < fields[c].to) return {};
      return std::string_view(text).substr(fields[c].from - 1, fields[c].to - fields[c].from + 1);
    };
    if (is_blank(cut(0)) || is_blank(cut(1)) || is_blank(cut(2)) || is_blank(cut(3))) continue;
    EopRow r{};
    for (int c = 0; c < EOP_COLUMNS; ++c) {
      std::string_view f = cut(c);
      if (is_blank(f)) continue;  // optional and absent: 0
      if (!scaled(f, decimals[c], r[c]))
        fail(path, "line " + std::to_string(line) + ": unreadable " + EOP_NAMES[c] + " '" + std::string(f) + "'");
    }
    check_row(path, line, r, rows);
    rows.push_back(r);
  }
  return pack(path, rows, "FINALS_SERIES");
}

const Register epv00("epv00", gen_epv00);
const Register eop_c04("eop_c04", gen_eop_c04);
const Register eop_finals("eop_finals", gen_eop_finals);

}  // namespace
}  // namespace datagen
