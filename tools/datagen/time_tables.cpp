// Tables of the time module: the TAI−UTC steps and the TDB−TT series.
#include "datagen.hpp"

namespace datagen {
namespace {

// TAI-UTC steps since 1960 with the pre-1972 drift rows.
std::string gen_tai_utc(const std::string& path) {
  auto rows = read_tsv(path);
  // Both the step rows and the drift rows are checked against fixed sizes, 42 and 14.
  expect_count(path, "TAI-UTC table", rows.size(), 42);
  std::string steps, drift;
  std::size_t n_drift = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    // Year, month and the TAI-UTC offset from column 2 form every step row.
    long year = integer(path, r, 0), month = integer(path, r, 1);
    steps += "    {" + std::to_string(year) + ", " + std::to_string(month) + ", " + real(path, r, 2) + "},\n";
    // Rows with five or more cells also carry the two drift values in columns 3 and 4.
    if (r.cells.size() >= 5) {
      // Drift rows must form an unbroken prefix: with drift on rows 0..13, a drift row at index 15
      // has n_drift 14 and fails.
      if (i != n_drift) fail(path, "line " + std::to_string(r.line) + ": drift columns only belong to the first rows");
      drift += "    {" + real(path, r, 3) + ", " + real(path, r, 4) + "},\n";
      ++n_drift;
    }
  }
  expect_count(path, "TAI-UTC drift rows", n_drift, 14);
  return header(path) +
         "#include \"quorin_time/leap_seconds.hpp\"\n\n"
         "namespace quorin_time::constants {\n\n"
         "const std::array<LeapSecondRow, 42> LEAP_SECONDS = {{\n" +
         steps +
         "}};\n\n"
         "const std::array<LeapDriftRow, 14> LEAP_DRIFT = {{\n" +
         drift +
         "}};\n\n"
         "}  // namespace quorin_time::constants\n";
}

// Fairhead & Bretagnon TDB-TT series, five blocks by power of time.
std::string gen_fairhead(const std::string& path) {
  auto rows = read_tsv(path);
  expect_count(path, "TDB-TT series", rows.size(), 787);
  // Expected rows per power t^0..t^4; their sum is 787, matching the total check.
  const std::size_t want[5] = {474, 205, 85, 20, 3};
  std::size_t got[5] = {};
  long last_power = 0;
  std::string body;
  for (const Row& r : rows) {
    long p = integer(path, r, 0);
    // Powers must be in 0..4 and non-decreasing, so each block is contiguous in the file.
    if (p < 0 || p > 4 || p < last_power)
      fail(path, "line " + std::to_string(r.line) + ": power " + std::to_string(p) + " out of order");
    last_power = p;
    ++got[p];
    // The power itself is not written; the output relies on the row order and the block counts to
    // place each row.
    body += "    {" + real(path, r, 1) + ", " + real(path, r, 2) + ", " + real(path, r, 3) + "},\n";
  }
  for (int p = 0; p < 5; ++p) expect_count(path, "TDB-TT block t^" + std::to_string(p), got[p], want[p]);
  return header(path) +
         "#include \"quorin_time/constants.hpp\"\n\n"
         "namespace quorin_time::constants {\n\n"
         "const std::array<FairhdRow, 787> FAIRHD = {{\n" +
         body +
         "}};\n\n"
         "}  // namespace quorin_time::constants\n";
}

const Register tai_utc("tai_utc", gen_tai_utc);
const Register fairhead("fairhead", gen_fairhead);

}  // namespace
}  // namespace datagen
