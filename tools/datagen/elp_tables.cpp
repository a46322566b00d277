// ELP/MPP02 lunar series. The data set holds the complete published series; the program keeps
// the terms with an amplitude of at least 0.001 (arcsecond or kilometre), in order of decreasing
// amplitude, and the counts of what is kept are checked here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "datagen.hpp"

namespace datagen {
namespace {

// Terms whose absolute amplitude is below this are dropped before counting and sorting.
constexpr double FLOOR = 0.001;
const char* const SERIES_NAMES[3] = {"L", "B", "R"};
const char* const SERIES_TITLES[3] = {"longitude", "latitude", "distance"};

// Maps the first cell to 0, 1 or 2 and fails on anything else, including an empty row. fail never
// returns, so no return statement follows it.
int series_index(const std::string& path, const Row& r) {
  const std::string& name = r.cells.empty() ? std::string() : r.cells[0];
  for (int i = 0; i < 3; ++i)
    if (name == SERIES_NAMES[i]) return i;
  fail(path, "line " + std::to_string(r.line) + ": unknown series '" + name + "'");
}

// The generated multiplier arrays are std::int8_t, so values outside -128..127 are refused rather
// than truncated.
long multiplier(const std::string& path, const Row& r, std::size_t col) {
  long v = integer(path, r, col);
  if (v < INT8_MIN || v > INT8_MAX)
    fail(path, "line " + std::to_string(r.line) + ": multiplier " + std::to_string(v) + " does not fit 8 bits");
  return v;
}

// Used only to filter and sort terms. The emitted number is always the original text.
double value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

template <class T, class F>
void write_list(std::string& out, const std::vector<T>& values, F&& text, int per_line) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i % static_cast<std::size_t>(per_line) == 0) ? "\n    " : " ";
    out += text(values[i]);
    out += ",";
  }
  out += "\n";
}

const auto same = [](const std::string& x) { return x; };
const auto num = [](long x) { return std::to_string(x); };

// a keeps the amplitude text for output, and amplitude is its absolute value, used for the floor
// and the sort.
struct MainTerm {
  std::array<long, 4> i{};
  std::string a;
  double amplitude = 0.0;
};

// Main problem: three series with four multipliers (D, F, l, l') and an amplitude.
std::string gen_main(const std::string& path) {
  const auto rows = read_tsv(path);
  std::vector<MainTerm> series[3];
  for (const Row& r : rows) {
    int s = series_index(path, r);
    MainTerm t;
    for (std::size_t k = 0; k < 4; ++k) t.i[k] = multiplier(path, r, 1 + k);
    t.a = real(path, r, 5);
    t.amplitude = std::fabs(value(t.a));
    if (t.amplitude >= FLOOR) series[s].push_back(std::move(t));
  }
  // Expected term counts after the floor, in the order L, B, R.
  const std::size_t want[3] = {373, 339, 313};
  std::string arrays, descriptors;
  for (int s = 0; s < 3; ++s) {
    auto& terms = series[s];
    expect_count(path, std::string("main problem ") + SERIES_TITLES[s] + " terms", terms.size(), want[s]);
    // Because the sort is stable, terms with equal amplitude keep their file order, so the output
    // does not change between runs.
    std::stable_sort(terms.begin(), terms.end(),
                     [](const MainTerm& x, const MainTerm& y) { return x.amplitude > y.amplitude; });
    std::vector<long> mult;
    std::vector<std::string> amp;
    // The multipliers are stored column-major: all D values of the series, then all F, l and l'.
    // So I_ has 4n entries, with term t's k-th multiplier at k*n + t.
    for (std::size_t k = 0; k < 4; ++k)
      for (const MainTerm& t : terms) mult.push_back(t.i[k]);
    for (const MainTerm& t : terms) amp.push_back(t.a);
    const std::string id = SERIES_NAMES[s];
    arrays += "const std::int8_t I_" + id + "[] = {";
    write_list(arrays, mult, num, 24);
    arrays += "};\nconst double A_" + id + "[] = {";
    write_list(arrays, amp, same, 6);
    arrays += "};\n";
    descriptors += "    {" + std::to_string(terms.size()) + ", I_" + id + ", A_" + id + "},\n";
  }
  return header(path) +
         "#include <cstdint>\n\n"
         "#include \"quorin_ephemeris/elpmpp02.hpp\"\n\n"
         "namespace quorin_ephemeris::elpmpp02_tables {\n"
         "namespace {\n\n" +
         arrays +
         "\n}  // namespace\n\n"
         "constinit const ElpMainSeries MAIN[3] = {\n" +
         descriptors +
         "};\n\n"
         "}  // namespace quorin_ephemeris::elpmpp02_tables\n";
}

// Unlike MainTerm, amplitude is the signed value, which the range check forces to be non-negative.
struct PertTerm {
  std::array<long, 13> i{};
  std::string a, phase;
  double amplitude = 0.0;
};

// Perturbations: three series, each in four groups by the power k of t; thirteen multipliers
// (D, F, l, l', Me, V, T, Ma, J, S, U, N, zeta), an amplitude and a phase.
std::string gen_pert(const std::string& path) {
  const auto rows = read_tsv(path);
  std::vector<PertTerm> groups[3][4];
  for (const Row& r : rows) {
    int s = series_index(path, r);
    long k = integer(path, r, 1);
    // k selects one of the four groups by power of t.
    if (k < 0 || k > 3) fail(path, "line " + std::to_string(r.line) + ": power " + std::to_string(k) + " out of range");
    PertTerm t;
    for (std::size_t j = 0; j < 13; ++j) t.i[j] = multiplier(path, r, 2 + j);
    t.a = real(path, r, 15);
    t.phase = real(path, r, 16);
    t.amplitude = value(t.a);
    // The negated test also rejects NaN.
    if (!(t.amplitude >= 0.0)) fail(path, "line " + std::to_string(r.line) + ": negative amplitude");
    if (!(std::fabs(value(t.phase)) <= 3.2)) fail(path, "line " + std::to_string(r.line) + ": phase out of range");
    if (t.amplitude >= FLOOR) groups[s][k].push_back(std::move(t));
  }
  // Groups expected to be empty after the floor emit a descriptor with no arrays.
  const std::size_t want[3][4] = {{1015, 76, 5, 0}, {446, 35, 0, 0}, {753, 53, 2, 0}};
  std::string arrays, descriptors;
  for (int s = 0; s < 3; ++s) {
    descriptors += "    {{\n";
    for (int k = 0; k < 4; ++k) {
      auto& terms = groups[s][k];
      expect_count(path, std::string("perturbation ") + SERIES_TITLES[s] + " t^" + std::to_string(k) + " terms",
                   terms.size(), want[s][k]);
      std::stable_sort(terms.begin(), terms.end(),
                       [](const PertTerm& x, const PertTerm& y) { return x.amplitude > y.amplitude; });
      const std::string id = std::string(SERIES_NAMES[s]) + std::to_string(k);
      if (terms.empty()) {
        descriptors += "        {0, " + std::to_string(k) + ", 0, {}, nullptr, nullptr, nullptr},\n";
        continue;
      }
      // Keeps only the multiplier columns that are nonzero in at least one term of the group. For
      // example, if only D and l ever appear, columns is {0, 2}, and I_ holds 2n values laid out
      // column by column.
      std::vector<int> columns;
      for (std::size_t j = 0; j < 13; ++j)
        for (const PertTerm& t : terms)
          if (t.i[j] != 0) {
            columns.push_back(static_cast<int>(j));
            break;
          }
      std::vector<long> mult;
      std::vector<std::string> amp, phase;
      for (int j : columns)
        for (const PertTerm& t : terms) mult.push_back(t.i[static_cast<std::size_t>(j)]);
      for (const PertTerm& t : terms) {
        amp.push_back(t.a);
        phase.push_back(t.phase);
      }
      std::string cols;
      for (int j : columns) cols += (cols.empty() ? "" : ", ") + std::to_string(j);
      arrays += "const std::int8_t I_" + id + "[] = {";
      write_list(arrays, mult, num, 24);
      arrays += "};\nconst double A_" + id + "[] = {";
      write_list(arrays, amp, same, 4);
      arrays += "};\nconst double PHI_" + id + "[] = {";
      write_list(arrays, phase, same, 4);
      arrays += "};\n";
      // Records the kept column indices so that a reader can map each row of I_ back to its
      // multiplier. The I_ name is replaced by nullptr when no column is kept.
      descriptors += "        {" + std::to_string(terms.size()) + ", " + std::to_string(k) + ", " +
                     std::to_string(columns.size()) + ", {" + cols + "}, " +
                     (mult.empty() ? std::string("nullptr") : "I_" + id) + ", A_" + id + ", PHI_" + id + "},\n";
    }
    descriptors += "    }},\n";
  }
  return header(path) +
         "#include <cstdint>\n\n"
         "#include \"quorin_ephemeris/elpmpp02.hpp\"\n\n"
         "namespace quorin_ephemeris::elpmpp02_tables {\n"
         "namespace {\n\n" +
         arrays +
         "\n}  // namespace\n\n"
         "constinit const ElpPertSeries PERT[3] = {\n" +
         descriptors +
         "};\n\n"
         "}  // namespace quorin_ephemeris::elpmpp02_tables\n";
}

// Each kind name picks one generator from the registry.
const Register main_kind("elpmpp02_main", gen_main);
const Register pert_kind("elpmpp02_pert", gen_pert);

}  // namespace
}  // namespace datagen
