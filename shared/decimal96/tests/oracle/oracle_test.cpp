// Compares every decimal operation with the exactly computed tables written by make_tables.py.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "decimal96/decimal.hpp"

using decimal96::Decimal;

namespace {

// Set in main from the first argument left after gtest removes its own flags; the test refuses to
// run while it is null.
const char* g_table = nullptr;

// Requires the printed form to equal the text, so "1.50" must keep its scale of 2, and any
// spelling the parser would normalise is rejected as a table error. It throws rather than
// asserting, so one bad operand ends the test.
Decimal dec(const std::string& s) {
  auto d = Decimal::parse(s);
  if (!d) throw std::runtime_error("operand does not parse: " + s);
  // Operands are written as represented: the scale must survive the round trip.
  if (d->to_string() != s) throw std::runtime_error("operand changes representation: " + s);
  return *d;
}

// For example "0.3333 approx" or "2 exact"; an empty result is written as the tables' "OVF".
std::string show(const std::optional<decimal96::Rounded>& r) {
  if (!r) return "OVF";
  return r->value.to_string() + (r->exact ? " exact" : " approx");
}

std::string show(const std::optional<Decimal>& d) { return d ? d->to_string() : "OVF"; }

TEST(DecimalOracle, EveryOperationMatchesTheExactTables) {
  ASSERT_NE(g_table, nullptr) << "usage: decimal96-oracle-tests TABLE_FILE";
  std::ifstream in(g_table);
  ASSERT_TRUE(in) << "cannot read " << g_table;
  std::string line;
  int cases = 0, failures = 0;
  // Each line holds the op and two operands; everything after them, spaces included, is the
  // expected text, such as "0.3333 approx".
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string op, a, b, want;
    ls >> op >> a >> b;
    std::getline(ls, want);
    // Only the single space that separated it from b is dropped, so spaces inside the expected
    // text survive.
    if (!want.empty() && want[0] == ' ') want.erase(0, 1);
    ++cases;
    std::string got;
    const Decimal x = dec(a);
    if (op == "add")
      got = show(x.add_rounded(dec(b)));
    else if (op == "sub")
      got = show(x.sub_rounded(dec(b)));
    else if (op == "mul")
      got = show(x.mul_rounded(dec(b)));
    else if (op == "div")
      got = show(x.div_rounded(dec(b)));
    else if (op == "rem")
      got = show(x.checked_rem(dec(b)));
    else if (op == "pow")
      got = show(x.checked_powi(std::stoull(b)));
    else if (op == "sqrt")
      got = x.sqrt() ? show(x.sqrt()) : "NONE";
    else if (op == "round")
      got = x.round_dp(std::stoull(b)).to_string();
    else if (op == "floor")
      got = x.floor().to_string();
    else if (op == "ceil")
      got = x.ceil().to_string();
    else if (op == "cmp") {
      // The ordering is reduced to "-1", "0" or "1", the form the tables use.
      auto o = x <=> dec(b);
      got = o < 0 ? "-1" : o > 0 ? "1" : "0";
    } else if (op == "f64") {
      // The expected double is parsed from want, and the result is compared by bit pattern, so 0.0
      // and -0.0 count as different.
      double w = 0;
      std::from_chars(want.data(), want.data() + want.size(), w);
      const double g = x.to_f64();
      got = std::bit_cast<std::uint64_t>(g) == std::bit_cast<std::uint64_t>(w) ? want : "double " + std::to_string(g);
    } else {
      // FAIL() returns from the test, so an unknown op stops all later lines from being checked.
      FAIL() << "unknown operation in table: " << line;
    }
    // A negative zero written by the oracle only when the sign rules give one.
    if (got != want && ++failures <= 20) ADD_FAILURE() << line << "\n   got: " << got;
  }
  // Only the first 20 mismatches are reported line by line, but every one of them is counted here.
  EXPECT_EQ(failures, 0) << "of " << cases << " cases";
  // Keeps an empty or truncated table from passing with no failures.
  EXPECT_GT(cases, 1000);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc > 1) g_table = argv[1];
  return RUN_ALL_TESTS();
}
