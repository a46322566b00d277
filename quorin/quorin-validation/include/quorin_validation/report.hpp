#pragma once
// Comparison of computed states with reference fixtures, and the fixed-width text report.
#include <string>
#include <vector>

#include "quorin_ephemeris/state.hpp"
#include "quorin_validation/fixture.hpp"

namespace quorin_validation {

// Errors of one computed state against its fixture.
struct ErrorReport {
  double pos_err_km = 0.0;     // |p − p_ref|
  double vel_err_km_s = 0.0;   // |v − v_ref|
  double ang_sep_mas = 0.0;    // angle between p and p_ref; 0 when either has zero length
  double ref_distance_km = 0.0;  // |p_ref|

  // `computed` is position (km) and velocity (km/s) on the fixture's axes.
  static ErrorReport compute(const Fixture& fixture, const quorin_ephemeris::StateVector& computed);

  friend bool operator==(const ErrorReport&, const ErrorReport&) = default;
};

// Rows in insertion order. The table keeps pointers to the fixtures it is given: they must
// outlive it (and must not move while it is in use).
class ReportTable {
 public:
  struct Row {
    const Fixture* fixture;
    ErrorReport report;
    bool pass;
  };

  // Appends a row and returns its pass flag: both errors within the fixture's tolerances (the
  // angular separation is not judged).
  bool push(const Fixture& fixture, const ErrorReport& report);

  // Header, a rule of 94 hyphens, then one line per row: the name (cut to at most 40 bytes on a
  // character boundary) left-aligned in 40, the three errors as "1.234e-3" right-aligned in 14,
  // and "OK" or "FAIL" right-aligned in 6, columns separated by two blanks.
  std::string render() const;

  // True when every row passed; true for an empty table.
  bool all_pass() const;

  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

}  // namespace quorin_validation
