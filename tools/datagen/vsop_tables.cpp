// VSOP2013 planetary series, already truncated to the terms the program keeps. One kind per
// body so that each body's table compiles as a file of its own. Every kind reads the whole data
// set and checks every per-series count, the amplitude floors and the multiplier ranges, so a
// damaged data file fails whichever table is built first.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "datagen.hpp"

namespace datagen {
namespace {

// These sizes index COUNTS and the name tables below.
constexpr int BODIES = 9;
constexpr int VARIABLES = 6;
constexpr int MAX_POWERS = 9;
constexpr int ARGUMENTS = 17;
constexpr int MU = 13;  // index of Pluto's argument μ, the one multiplier that needs 32 bits

// The lowercase names match the first column of the data file; the position in the list is the
// body index.
const char* const BODY_NAMES[BODIES] = {"mercury", "venus",  "emb",     "mars", "jupiter",
                                        "saturn",  "uranus", "neptune", "pluto"};
const char* const BODY_SYMBOLS[BODIES] = {"MERCURY", "VENUS",  "EMB",     "MARS", "JUPITER",
                                          "SATURN",  "URANUS", "NEPTUNE", "PLUTO"};
const char* const VARIABLE_NAMES[VARIABLES] = {"a", "lambda", "k", "h", "q", "p"};

// Terms kept per series: [body][variable][power]; -1 = no series of that power.
constexpr int X = -1;
// Each body's six variables are listed in VARIABLE_NAMES order, with one entry per power t^0..t^8.
constexpr int COUNTS[BODIES][VARIABLES][MAX_POWERS] = {
    {{15, X, X, X, X, X, X, X, X},  // Mercury
     {51, 10, 2, 1, X, X, X, X, X},
     {33, 3, 1, 1, X, X, X, X, X},
     {31, 3, 1, 1, X, X, X, X, X},
     {3, 1, 1, 1, X, X, X, X, X},
     {6, 1, 1, 1, X, X, X, X, X}},
    {{25, X, X, X, X, X, X, X, X},  // Venus
     {59, 11, 3, X, X, X, X, X, X},
     {50, 3, 1, 1, X, X, X, X, X},
     {50, 3, 1, X, X, X, X, X, X},
     {8, 1, 1, 1, X, X, X, X, X},
     {7, 1, 1, 1, X, X, X, X, X}},
    {{725, 356, 133, 19, X, X, X, X, X},  // Earth-Moon barycentre
     {1261, 599, 259, 73, 16, 4, 1, 1, X},
     {999, 486, 195, 35, 5, 1, X, X, X},
     {986, 492, 185, 36, 5, 1, X, X, X},
     {321, 121, 30, 2, 1, 1, X, X, X},
     {306, 125, 30, 1, 1, 1, X, X, X}},
    {{109, 26, X, X, X, X, X, X, X},  // Mars
     {145, 45, 19, 3, 1, X, X, X, X},
     {114, 24, 1, 1, 1, X, X, X, X},
     {116, 25, 1, 1, X, X, X, X, X},
     {11, 1, 1, 1, X, X, X, X, X},
     {11, 1, 1, 1, X, X, X, X, X}},
    {{174, 97, 56, 10, 1, X, X, X, X},  // Jupiter
     {151, 78, 41, 11, 4, 2, X, X, X},
     {125, 59, 20, 4, 2, X, X, X, X},
     {127, 57, 19, 3, X, X, X, X, X},
     {24, 7, 1, 1, X, X, X, X, X},
     {21, 9, 1, 1, X, X, X, X, X}},
    {{485, 252, 128, 47, 10, 2, X, X, X},  // Saturn
     {270, 118, 64, 22, 5, 2, 1, X, X},
     {209, 97, 49, 11, 3, X, X, X, X},
     {205, 98, 49, 12, 3, X, X, X, X},
     {40, 15, 2, 1, X, X, X, X, X},
     {40, 15, 2, 1, X, X, X, X, X}},
    {{1013, 361, 117, 30, 4, X, X, X, X},  // Uranus
     {323, 94, 28, 7, 2, X, X, X, X},
     {317, 82, 22, 1, X, X, X, X, X},
     {326, 88, 23, 1, X, X, X, X, X},
     {45, 6, 1, X, X, X, X, X, X},
     {43, 8, 1, X, X, X, X, X, X}},
    {{657, 226, 81, 18, 4, X, X, X, X},  // Neptune
     {177, 40, 16, 4, X, X, X, X, X},
     {187, 40, 17, 2, X, X, X, X, X},
     {194, 37, 17, 2, X, X, X, X, X},
     {23, 6, X, X, X, X, X, X, X},
     {25, 6, 1, X, X, X, X, X, X}},
    {{1226, 1130, 866, 657, 401, 228, 98, 14, 2},  // Pluto
     {299, 239, 153, 93, 30, 12, 5, 1, 1},
     {333, 250, 164, 95, 40, 11, 1, X, X},
     {340, 253, 165, 96, 40, 12, 1, X, X},
     {125, 68, 27, 11, 5, X, X, X, X},
     {126, 66, 28, 11, 6, X, X, X, X}},
};
// Each entry is the sum of that body's COUNTS (Mercury: 15+64+38+36+6+9 = 168), so a change to
// COUNTS needs a matching change here.
constexpr std::size_t BODY_TOTALS[BODIES] = {168, 228, 7813, 660, 1106, 2258, 2943, 1780, 7729};
// The sum of BODY_TOTALS.
constexpr std::size_t ALL_TERMS = 24685;

// S and C are kept as text so the output repeats the file's digits; amplitude is used only for the
// floor check and the sort.
struct Term {
  std::string s, c;  // decimal text exactly as written
  double amplitude = 0.0;
  std::array<long, ARGUMENTS> m{};
};

using Key = std::tuple<int, int, int>;  // body, variable, power

// Linear search; returns -1 when the name is not in the list.
int index_of(const char* const* names, int n, const std::string& name) {
  for (int i = 0; i < n; ++i)
    if (name == names[i]) return i;
  return -1;
}

// Validates every line of the shared data file and groups the terms by (body, variable, power),
// each group in file order until it is sorted at the end.
std::map<Key, std::vector<Term>> read_all(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, "cannot open the file");
  std::map<Key, std::vector<Term>> series;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    // Removes a trailing carriage return, so files with CRLF line ends parse the same way.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    Row r{line, {}};
    std::istringstream ss(text);
    // Fields are split on whitespace.
    for (std::string cell; ss >> cell;) r.cells.push_back(cell);
    const std::string where = "line " + std::to_string(line) + ": ";
    // Each line has 22 fields: body, variable, power, S, C, then the 17 multipliers.
    if (r.cells.size() != 5 + ARGUMENTS)
      fail(path,
           where + "expected " + std::to_string(5 + ARGUMENTS) + " fields, found " + std::to_string(r.cells.size()));
    int body = index_of(BODY_NAMES, BODIES, r.cells[0]);
    int variable = index_of(VARIABLE_NAMES, VARIABLES, r.cells[1]);
    long power = integer(path, r, 2);
    if (body < 0) fail(path, where + "unknown body '" + r.cells[0] + "'");
    if (variable < 0) fail(path, where + "unknown variable '" + r.cells[1] + "'");
    // The bounds test comes first, so COUNTS is only indexed with a valid power.
    if (power < 0 || power >= MAX_POWERS || COUNTS[body][variable][power] < 0)
      fail(path, where + r.cells[0] + " " + r.cells[1] + " has no series of power " + r.cells[2]);
    Term t;
    t.s = real(path, r, 3);
    t.c = real(path, r, 4);
    // The text has already passed real(), so here it is only converted to get the amplitude
    // sqrt(S² + C²).
    double s = std::strtod(t.s.c_str(), nullptr), c = std::strtod(t.c.c_str(), nullptr);
    t.amplitude = std::sqrt(s * s + c * c);
    // Body index 2, the Earth-Moon barycentre, keeps terms down to 1e-10; every other body keeps
    // terms down to 1e-7.
    const double floor = body == 2 ? 1e-10 : 1e-7;
    // The negated >= also rejects a NaN amplitude, which would pass a plain < test.
    if (!(t.amplitude >= floor))
      fail(path, where + "amplitude of S = " + t.s + ", C = " + t.c + " below the floor " +
                     (body == 2 ? "1e-10" : "1e-7") + " of the series");
    for (int i = 0; i < ARGUMENTS; ++i) {
      long m = integer(path, r, 5 + static_cast<std::size_t>(i));
      // Only μ may use 32 bits; every other multiplier must fit int8_t, the type of the generated
      // M array.
      bool fits = i == MU ? (m >= INT32_MIN && m <= INT32_MAX) : (m >= INT8_MIN && m <= INT8_MAX);
      if (!fits)
        fail(path, where + "multiplier m" + std::to_string(i + 1) + " = " + std::to_string(m) + " out of range");
      t.m[static_cast<std::size_t>(i)] = m;
    }
    series[{body, variable, static_cast<int>(power)}].push_back(std::move(t));
  }
  std::size_t total = 0;
  for (int b = 0; b < BODIES; ++b) {
    std::size_t body_total = 0;
    for (int v = 0; v < VARIABLES; ++v)
      for (int p = 0; p < MAX_POWERS; ++p) {
        if (COUNTS[b][v][p] < 0) continue;
        auto it = series.find({b, v, p});
        // A series that has no rows counts as 0, so it fails the count check instead of being
        // skipped.
        std::size_t got = it == series.end() ? 0 : it->second.size();
        expect_count(path, std::string(BODY_NAMES[b]) + " " + VARIABLE_NAMES[v] + " t^" + std::to_string(p), got,
                     static_cast<std::size_t>(COUNTS[b][v][p]));
        body_total += got;
      }
    expect_count(path, std::string(BODY_NAMES[b]) + " (all series)", body_total, BODY_TOTALS[b]);
    total += body_total;
  }
  expect_count(path, "VSOP2013 terms", total, ALL_TERMS);
  // Each series is evaluated in order of decreasing amplitude; ties keep the file's order.
  for (auto& [key, terms] : series)
    std::stable_sort(terms.begin(), terms.end(),
                     [](const Term& x, const Term& y) { return x.amplitude > y.amplitude; });
  return series;
}

// Writes values comma-separated, a few to a line.
template <class T, class F>
void write_list(std::string& out, const std::vector<T>& values, F&& text, int per_line) {
  // A newline and indent start every group of per_line values: with per_line 4, values 0 and 4
  // begin new lines.
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i % static_cast<std::size_t>(per_line) == 0) ? "\n    " : " ";
    out += text(values[i]);
    out += ",";
  }
  out += "\n";
}

// Each body re-reads and re-checks the whole data set, then emits only its own series.
std::string gen_body(const std::string& path, int body) {
  const auto series = read_all(path);
  const std::string sym = BODY_SYMBOLS[body];
  // Terms of different series often share one combination of multipliers, so the body's
  // distinct combinations form one table of phases, each term pointing into it.
  std::map<std::array<long, ARGUMENTS>, std::size_t> phase_of;
  std::vector<std::array<long, ARGUMENTS>> phases;
  for (int v = 0; v < VARIABLES; ++v)
    for (int p = 0; p < MAX_POWERS; ++p) {
      if (COUNTS[body][v][p] < 0) continue;
      for (const Term& t : series.at({body, v, p}))
        if (phase_of.emplace(t.m, phases.size()).second) phases.push_back(t.m);
    }
  // Only argument columns that are non-zero in at least one phase are kept; the rest are always
  // zero for this body and are dropped.
  std::vector<int> columns;
  for (int i = 0; i < ARGUMENTS; ++i)
    for (const auto& m : phases)
      if (m[static_cast<std::size_t>(i)] != 0) {
        columns.push_back(i);
        break;
      }
  std::vector<long> small, mu;
  for (int col : columns)
    for (const auto& m : phases) (col == MU ? mu : small).push_back(m[static_cast<std::size_t>(col)]);
  auto same = [](const std::string& x) { return x; };
  auto num = [](long x) { return std::to_string(x); };
  auto index_text = [](std::size_t x) { return std::to_string(x); };
  std::string arrays;
  // An empty array is left out, and the phase table names nullptr in its place.
  if (!small.empty()) {
    arrays += "const std::int8_t M[] = {";
    write_list(arrays, small, num, 24);
    arrays += "};\n";
  }
  if (!mu.empty()) {
    arrays += "const std::int32_t MU[] = {";
    write_list(arrays, mu, num, 12);
    arrays += "};\n";
  }
  std::string cols;
  for (int col : columns) cols += (cols.empty() ? "" : ", ") + std::to_string(col);
  // Phase count, kept-column count, kept-column list, then the two multiplier arrays; the
  // static_assert makes the generated file fail to compile if the phases exceed
  // VSOP2013_MAX_PHASES.
  const std::string phase_table = "const Vsop2013PhaseTable PHASES = {" + std::to_string(phases.size()) + ", " +
                                  std::to_string(columns.size()) + ", {" + cols + "}, " +
                                  (small.empty() ? "nullptr" : "M") + ", " + (mu.empty() ? "nullptr" : "MU") + "};\n" +
                                  "static_assert(" + std::to_string(phases.size()) + " <= VSOP2013_MAX_PHASES);\n";

  std::string descriptors, powers, variables;
  // Counts series across all variables; first and n mark each variable's slice of SERIES.
  int index = 0;
  for (int v = 0; v < VARIABLES; ++v) {
    int first = index, n = 0;
    for (int p = 0; p < MAX_POWERS; ++p) {
      if (COUNTS[body][v][p] < 0) continue;
      const std::vector<Term>& terms = series.at({body, v, p});
      const std::string id = std::to_string(index);
      // S and C of each term side by side: the evaluation reads both with one load.
      std::vector<std::string> sc;
      // For each term, which holds the index of its phase.
      std::vector<std::size_t> which;
      for (const Term& t : terms) {
        sc.push_back(t.s);
        sc.push_back(t.c);
        which.push_back(phase_of.at(t.m));
      }
      arrays += "// " + std::string(BODY_NAMES[body]) + " " + VARIABLE_NAMES[v] + " t^" + std::to_string(p) + "\n";
      arrays += "alignas(16) const double SC" + id + "[] = {";
      write_list(arrays, sc, same, 4);
      arrays += "};\nconst std::uint16_t P" + id + "[] = {";
      write_list(arrays, which, index_text, 16);
      arrays += "};\n";
      // Term count, power, the shared phase table, the phase indices and the coefficients.
      descriptors += "    {" + std::to_string(terms.size()) + ", " + std::to_string(p) + ", &PHASES, P" + id + ", SC" +
                     id + "},\n";
      ++index;
      ++n;
    }
    // Pluto's a and lambda run to t^8 and go through a power table evaluated with pow.
    std::string table = "nullptr";
    // Body 8 is Pluto, and v 0 and 1 are a and lambda. Neither has a missing power in COUNTS, so
    // the position i equals the power.
    if (body == 8 && (v == 0 || v == 1)) {
      table = std::string(v == 0 ? "A" : "LAMBDA") + "_POWERS";
      powers += "const Vsop2013PowerSeries " + table + "[] = {\n";
      for (int i = 0; i < n; ++i)
        powers += "    {&SERIES[" + std::to_string(first + i) + "], " + std::to_string(i) + "},\n";
      powers += "};\n";
    }
    // One entry per variable: its first series, how many series follow, and its power table or
    // nullptr.
    variables += "    {&SERIES[" + std::to_string(first) + "], " + std::to_string(n) + ", " + table + "},\n";
  }
  // The extern declaration comes before the definition, so the namespace-scope const object gets
  // external linkage and other files can reach it.
  return header(path) +
         "#include <cstdint>\n\n"
         "#include \"quorin_ephemeris/vsop2013.hpp\"\n\n"
         "namespace quorin_ephemeris::vsop2013_tables {\n"
         "namespace {\n\n" +
         arrays + "\n" + phase_table + "\nconst Vsop2013Series SERIES[] = {\n" + descriptors + "};\n\n" + powers +
         "\n}  // namespace\n\n"
         "extern const Vsop2013BodyTables " +
         sym +
         ";\n"
         "constinit const Vsop2013BodyTables " +
         sym + " = {&PHASES, {\n" + variables +
         "}};\n\n"
         "}  // namespace quorin_ephemeris::vsop2013_tables\n";
}

// Each body is registered under its own name, so it is built as a separate output file.
const Register mercury("vsop2013_mercury", [](const std::string& p) { return gen_body(p, 0); });
const Register venus("vsop2013_venus", [](const std::string& p) { return gen_body(p, 1); });
const Register emb("vsop2013_emb", [](const std::string& p) { return gen_body(p, 2); });
const Register mars("vsop2013_mars", [](const std::string& p) { return gen_body(p, 3); });
const Register jupiter("vsop2013_jupiter", [](const std::string& p) { return gen_body(p, 4); });
const Register saturn("vsop2013_saturn", [](const std::string& p) { return gen_body(p, 5); });
const Register uranus("vsop2013_uranus", [](const std::string& p) { return gen_body(p, 6); });
const Register neptune("vsop2013_neptune", [](const std::string& p) { return gen_body(p, 7); });
const Register pluto("vsop2013_pluto", [](const std::string& p) { return gen_body(p, 8); });

}  // namespace
}  // namespace datagen
