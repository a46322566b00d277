#pragma once
// The Earth's rotation as sidereal time: the Earth rotation angle, GMST (IAU 2006), GAST
// (IAU 2006/2000A, CIO based) and the local forms LMST and LAST.
// References: N. Capitaine, B. Guinot & D. D. McCarthy, "Definition of the Celestial Ephemeris
//   Origin and of UT1 in the International Celestial Reference Frame", A&A 355, 398, 2000; N.
//   Capitaine, P. T. Wallace & J. Chapront, "Improvement of the IAU 2000 precession model", A&A
//   432, 355, 2005; G. Petit & B. Luzum (eds.), "IERS Conventions (2010)", IERS Technical Note 36,
//   2010.
#include <optional>
#include <string>
#include <string_view>

#include "quorin_core/location.hpp"
#include "quorin_time/julian.hpp"
#include "quorin_time/scales.hpp"

namespace quorin_time {

// Earth rotation angle (IAU 2000) of a UT1 date, radians in [0, 2π). Never fails.
TimeResult<double> earth_rotation_angle(const JulianDate& ut1);

// A sidereal angle: hours in [0, 24), and the radians as computed when the angle came from a
// model (or from_radians_exact); otherwise the radians are derived from the hours.
struct SiderealAngle {
  std::optional<double> exact_radians;
  double hours = 0.0;

  static SiderealAngle from_hours(double hours);
  static SiderealAngle from_degrees(double degrees);
  static SiderealAngle from_radians(double radians);
  // Keeps `radians` itself, unreduced, as the exact value.
  static SiderealAngle from_radians_exact(double radians);

  double radians() const;

  // "{:.6}h"
  std::string display() const;

  friend bool operator==(const SiderealAngle&, const SiderealAngle&) = default;
};

struct GMST;
struct GAST;
struct LMST;
struct LAST;

struct GMST {
  SiderealAngle angle;

  GMST() = default;
  explicit GMST(SiderealAngle a) : angle(a) {}
  explicit GMST(const LMST& lmst);  // removes the observer's longitude

  static GMST from_hours(double hours) { return GMST(SiderealAngle::from_hours(hours)); }
  static GMST from_degrees(double degrees) { return GMST(SiderealAngle::from_degrees(degrees)); }
  static GMST from_radians(double radians) { return GMST(SiderealAngle::from_radians(radians)); }

  // IAU 2006; fails for a UT1 date that is not finite or more than 1e12 days from J2000.0.
  static TimeResult<GMST> from_ut1_and_tt(const UT1& ut1, const TT& tt);
  static TimeResult<GMST> j2000();

  LMST to_lmst(const quorin_core::Location& location) const;

  std::string display() const;  // "GMST {angle}"

  friend bool operator==(const GMST&, const GMST&) = default;
};

struct GAST {
  SiderealAngle angle;

  GAST() = default;
  explicit GAST(SiderealAngle a) : angle(a) {}
  explicit GAST(const LAST& last);  // removes the observer's longitude

  static GAST from_hours(double hours) { return GAST(SiderealAngle::from_hours(hours)); }
  static GAST from_degrees(double degrees) { return GAST(SiderealAngle::from_degrees(degrees)); }
  static GAST from_radians(double radians) { return GAST(SiderealAngle::from_radians(radians)); }

  // ERA − equation of the origins; fails with InvalidEpoch for TT beyond ±20 centuries.
  static TimeResult<GAST> from_ut1_and_tt(const UT1& ut1, const TT& tt);
  static TimeResult<GAST> j2000();

  LAST to_last(const quorin_core::Location& location) const;

  std::string display() const;  // "GAST {angle}"

  friend bool operator==(const GAST&, const GAST&) = default;
};

struct LMST {
  SiderealAngle angle;
  quorin_core::Location location;

  LMST(SiderealAngle a, const quorin_core::Location& loc) : angle(a), location(loc) {}

  static LMST from_hours(double hours, const quorin_core::Location& loc);
  static LMST from_degrees(double degrees, const quorin_core::Location& loc);
  static LMST from_radians(double radians, const quorin_core::Location& loc);

  static TimeResult<LMST> from_ut1_tt_and_location(const UT1& ut1, const TT& tt, const quorin_core::Location& loc);
  static TimeResult<LMST> j2000(const quorin_core::Location& loc);

  GMST to_gmst() const;

  std::string display() const;  // "LMST {angle} at ({lat:.4}°, {lon:.4}°)"

  friend bool operator==(const LMST&, const LMST&) = default;
};

struct LAST {
  SiderealAngle angle;
  quorin_core::Location location;

  LAST(SiderealAngle a, const quorin_core::Location& loc) : angle(a), location(loc) {}

  static LAST from_hours(double hours, const quorin_core::Location& loc);
  static LAST from_degrees(double degrees, const quorin_core::Location& loc);
  static LAST from_radians(double radians, const quorin_core::Location& loc);

  static TimeResult<LAST> from_ut1_tt_and_location(const UT1& ut1, const TT& tt, const quorin_core::Location& loc);
  // The same as from_ut1_tt_and_location.
  static TimeResult<LAST> from_lmst_and_equation_of_equinoxes(const UT1& ut1, const TT& tt,
                                                              const quorin_core::Location& loc);
  static TimeResult<LAST> j2000(const quorin_core::Location& loc);

  GAST to_gast() const;
  // These remove the equation of the equinoxes Δψ·cos εA (IAU 2006A nutation at `tt`), without
  // its complementary terms.
  TimeResult<LMST> to_lmst(const TT& tt) const;
  TimeResult<GMST> to_gmst(const TT& tt) const;

  std::string display() const;  // "LAST {angle} at ({lat:.4}°, {lon:.4}°)"

  friend bool operator==(const LAST&, const LAST&) = default;
};

struct SiderealTimes {
  GMST gmst;
  GAST gast;
  LMST lmst;
  LAST last;
};

// The sidereal times of one observer at one instant. Holds references: the dates and the
// location must outlive the context.
struct ObservatoryContext {
  const UT1& ut1;
  const TT& tt;
  const quorin_core::Location& location;

  ObservatoryContext(const UT1& u, const TT& t, const quorin_core::Location& loc) : ut1(u), tt(t), location(loc) {}

  TimeResult<GMST> gmst() const;
  TimeResult<GAST> gast() const;
  TimeResult<LMST> lmst() const;
  TimeResult<LAST> last() const;
  // The first failure in the order GMST, GAST, LMST, LAST.
  TimeResult<SiderealTimes> all_sidereal_times() const;
  // LAST hours minus the right ascension in hours, not reduced.
  TimeResult<double> hour_angle_to_target(double ra_hours) const;

  // "vlt", "keck", "mauna_kea", "palomar", "greenwich" (exact, case-sensitive).
  static TimeResult<quorin_core::Location> observatory_location(std::string_view name);

  // "Observatory at ({lat:.4}°, {lon:.4}°, {h:.0}m) - UT1: {jd}, TT: {jd}"
  std::string info() const;
  std::string display() const { return info(); }
};

}  // namespace quorin_time
