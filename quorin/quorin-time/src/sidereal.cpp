/*
 * Computes Greenwich and local sidereal time from UT1 and TT Julian dates, with the Earth rotation
 * angle of UT1 as the common base. Mean time (GMST) adds a polynomial in TT centuries, and
 * apparent time (GAST) subtracts the equation of origins found from the precession-nutation
 * matrix. The local forms add the site's longitude. Each value is a SiderealAngle holding hours
 * reduced by one turn, plus the computed radians when they come straight from the theory, so
 * radians() returns those unrounded. ObservatoryContext bundles a UT1, a TT and a Location and
 * runs each computation on demand.
 */
#include "quorin_time/sidereal.hpp"

#include <cmath>

#include "base/float_text.hpp"
#include "base/result.hpp"
#include "quorin_core/angle.hpp"
#include "quorin_core/cio.hpp"
#include "quorin_core/constants.hpp"
#include "quorin_core/precession.hpp"
#include "quorin_time/nutation.hpp"

namespace quorin_time {

namespace {

using quorin_core::ARCSEC_TO_RAD;
using quorin_core::Location;
using quorin_core::PI;
using quorin_core::RAD_TO_DEG;
using quorin_core::TWO_PI;

using quorin_core::DAYS_PER_JULIAN_CENTURY;

// fmod keeps the sign of its argument, so a negative remainder is lifted by one turn: −π/2 becomes
// 3π/2.
double reduce_radians(double a) {
  const double r = std::fmod(a, TWO_PI);
  return r < 0.0 ? r + TWO_PI : r;
}

// Same reduction on a 24-hour turn: −1 h becomes 23 h.
double reduce_hours(double h) {
  const double r = std::fmod(h, 24.0);
  return r < 0.0 ? r + 24.0 : r;
}

double radians_to_hours(double r) { return r * 12.0 / PI; }

// J2000 is subtracted from jd1 before jd2 is added, so the large parts cancel first and the
// fraction keeps its precision.
double tt_centuries(const TT& tt) { return ((tt.jd1() - J2000) + tt.jd2()) / DAYS_PER_JULIAN_CENTURY; }

// The two parts ordered by size. Written with comparisons so that a NaN part is kept and spoils
// the result instead of being dropped.
std::pair<double, double> smaller_larger(double a, double b) { return a < b ? std::pair{a, b} : std::pair{b, a}; }

// The rotation angle is 2π(0.779057273264 + 1.00273781191135448·Du), with Du the days from J2000.
// The whole turns from 1.0·Du are dropped by using only the fractional days of both parts, so just
// the 0.0027… term grows with the date. At J2000 (d2 = 2451545.0, d1 = 0), f and t are 0.
double era(double a, double b) {
  const auto [d1, d2] = smaller_larger(a, b);
  const double t = (d2 - J2000) + d1;
  const double f = std::fmod(d1, 1.0) + std::fmod(d2, 1.0);
  return reduce_radians(TWO_PI * (f + 0.779057273264 + 0.00273781191135448 * t));
}

// Equation of the equinoxes Δψ·cos εA (IAU 2006 mean obliquity), without the complementary terms.
TimeResult<double> equation_of_equinoxes(const TT& tt) {
  const NutationResult n = BASE_TRY(tt.nutation_iau2006a());
  const double t = tt_centuries(tt);
  // Mean obliquity as a Horner polynomial in TT centuries, in arcseconds until converted; at t = 0
  // it is 84381.406″.
  const double eps_a =
      (84381.406 + (-46.836769 + (-0.0001831 + (0.0020034 + (-0.000000576 + (-0.0000000434) * t) * t) * t) * t) * t) *
      ARCSEC_TO_RAD;
  return n.dpsi * std::cos(eps_a);
}

std::string degrees4(double radians) { return base::fixed_f64(radians * RAD_TO_DEG, 4); }

// Latitude and longitude are held in radians and shown in degrees to four places after the angle's
// hour text.
std::string local_text(std::string_view name, const SiderealAngle& a, const Location& loc) {
  return std::string(name) + " " + a.display() + " at (" + degrees4(loc.latitude()) + "°, " +
         degrees4(loc.longitude()) + "°)";
}

// The J2000 epoch on both scales with UT1 and TT taken as equal; every j2000() factory here uses
// these.
constexpr UT1 UT1_J2000{J2000, 0.0};
constexpr TT TT_J2000{J2000, 0.0};

}  // namespace

// era has no failure path, so the result always holds a value.
TimeResult<double> earth_rotation_angle(const JulianDate& ut1) { return era(ut1.jd1, ut1.jd2); }

// --- SiderealAngle ---------------------------------------------------------------------------

SiderealAngle SiderealAngle::from_hours(double hours) { return {std::nullopt, reduce_hours(hours)}; }
// There are 15° to one hour, and every factory reduces the hours after converting, so 390° gives 2
// h.
SiderealAngle SiderealAngle::from_degrees(double degrees) { return {std::nullopt, reduce_hours(degrees / 15.0)}; }
SiderealAngle SiderealAngle::from_radians(double radians) {
  return {std::nullopt, reduce_hours(radians_to_hours(radians))};
}
// The radians are stored as given, not reduced; every caller here passes a value already run
// through reduce_radians, since radians() returns it untouched.
SiderealAngle SiderealAngle::from_radians_exact(double radians) {
  return {radians, reduce_hours(radians_to_hours(radians))};
}

// Without stored radians the value is rebuilt from hours (12 h = π rad) and carries the rounding
// of that conversion.
double SiderealAngle::radians() const { return exact_radians ? *exact_radians : hours * PI / 12.0; }

std::string SiderealAngle::display() const { return base::fixed_f64(hours, 6) + "h"; }

// --- GMST ------------------------------------------------------------------------------------

GMST::GMST(const LMST& lmst) : angle(lmst.to_gmst().angle) {}

TimeResult<GMST> GMST::from_ut1_and_tt(const UT1& ut1, const TT& tt) {
  const auto [d1, d2] = smaller_larger(ut1.jd1(), ut1.jd2());
  const double days = (d2 - J2000) + d1;
  // A non-finite day count, or one farther than 1e12 days from J2000, is refused before any
  // further arithmetic. The count is formed as in era. GAST::from_ut1_and_tt has no such check.
  if (!std::isfinite(days) || std::fabs(days) > 1e12)
    return std::unexpected(
        TimeError::calculation("Time value out of valid range: " + base::short_f64(days) + " days from J2000"));
  const double theta = era(ut1.jd1(), ut1.jd2());
  const double t = tt_centuries(tt);
  // ERA follows UT1, while the added polynomial in arcseconds follows TT centuries; at J2000 it
  // contributes only 0.014506″.
  const double gmst = reduce_radians(
      theta +
      (0.014506 + (4612.156534 + (1.3915817 + (-0.00000044 + (-0.000029956 + (-0.0000000368) * t) * t) * t) * t) * t) *
          ARCSEC_TO_RAD);
  return GMST(SiderealAngle::from_radians_exact(gmst));
}

TimeResult<GMST> GMST::j2000() { return from_ut1_and_tt(UT1_J2000, TT_J2000); }

// Built with from_radians, so unlike LMST::from_ut1_tt_and_location the result keeps no exact
// radians.
LMST GMST::to_lmst(const Location& location) const {
  return LMST(SiderealAngle::from_radians(reduce_radians(angle.radians() + location.longitude())), location);
}

std::string GMST::display() const { return "GMST " + angle.display(); }

// --- GAST ------------------------------------------------------------------------------------

GAST::GAST(const LAST& last) : angle(last.to_gast().angle) {}

TimeResult<GAST> GAST::from_ut1_and_tt(const UT1& ut1, const TT& tt) {
  const double theta = era(ut1.jd1(), ut1.jd2());
  const double t = BASE_TRY(nutation::tt_to_centuries(tt));
  // Both the NPB matrix and the CIO step take centuries from nutation::tt_to_centuries, whose
  // failure is returned, rather than from tt_centuries.
  const NutationResult n = BASE_TRY(tt.nutation_iau2006a());
  const auto npb = quorin_core::npb_matrix_iau2006a(t, n.dpsi, n.deps);
  auto cio = quorin_core::CioSolution::calculate(npb, t);
  if (!cio) return std::unexpected(TimeError::calculation("CIO calculation failed: " + cio.error().display()));
  // GAST is ERA minus the equation of origins; a CIO failure above becomes a calculation error
  // carrying its display text.
  return GAST(SiderealAngle::from_radians_exact(reduce_radians(theta - cio->equation_of_origins)));
}

TimeResult<GAST> GAST::j2000() { return from_ut1_and_tt(UT1_J2000, TT_J2000); }

LAST GAST::to_last(const Location& location) const {
  return LAST(SiderealAngle::from_radians(reduce_radians(angle.radians() + location.longitude())), location);
}

std::string GAST::display() const { return "GAST " + angle.display(); }

// --- LMST ------------------------------------------------------------------------------------

LMST LMST::from_hours(double hours, const Location& loc) { return LMST(SiderealAngle::from_hours(hours), loc); }
LMST LMST::from_degrees(double degrees, const Location& loc) { return LMST(SiderealAngle::from_degrees(degrees), loc); }
LMST LMST::from_radians(double radians, const Location& loc) { return LMST(SiderealAngle::from_radians(radians), loc); }

TimeResult<LMST> LMST::from_ut1_tt_and_location(const UT1& ut1, const TT& tt, const Location& loc) {
  const GMST g = BASE_TRY(GMST::from_ut1_and_tt(ut1, tt));
  return LMST(SiderealAngle::from_radians_exact(reduce_radians(g.angle.radians() + loc.longitude())), loc);
}

TimeResult<LMST> LMST::j2000(const Location& loc) { return from_ut1_tt_and_location(UT1_J2000, TT_J2000, loc); }

GMST LMST::to_gmst() const {
  // Longitude is removed in hours and from_hours reduces the difference: 2 h at longitude π/2 (6
  // h) gives 20 h.
  return GMST(SiderealAngle::from_hours(angle.hours - radians_to_hours(location.longitude())));
}

std::string LMST::display() const { return local_text("LMST", angle, location); }

// --- LAST ------------------------------------------------------------------------------------

LAST LAST::from_hours(double hours, const Location& loc) { return LAST(SiderealAngle::from_hours(hours), loc); }
LAST LAST::from_degrees(double degrees, const Location& loc) { return LAST(SiderealAngle::from_degrees(degrees), loc); }
LAST LAST::from_radians(double radians, const Location& loc) { return LAST(SiderealAngle::from_radians(radians), loc); }

TimeResult<LAST> LAST::from_ut1_tt_and_location(const UT1& ut1, const TT& tt, const Location& loc) {
  const GAST g = BASE_TRY(GAST::from_ut1_and_tt(ut1, tt));
  return LAST(SiderealAngle::from_radians_exact(reduce_radians(g.angle.radians() + loc.longitude())), loc);
}

// Delegates unchanged to from_ut1_tt_and_location, so the result comes from GAST and the equation
// of origins.
TimeResult<LAST> LAST::from_lmst_and_equation_of_equinoxes(const UT1& ut1, const TT& tt, const Location& loc) {
  return from_ut1_tt_and_location(ut1, tt, loc);
}

TimeResult<LAST> LAST::j2000(const Location& loc) { return from_ut1_tt_and_location(UT1_J2000, TT_J2000, loc); }

GAST LAST::to_gast() const {
  return GAST(SiderealAngle::from_hours(angle.hours - radians_to_hours(location.longitude())));
}

TimeResult<LMST> LAST::to_lmst(const TT& tt) const {
  // Subtracts the equation of the equinoxes, without complementary terms, from the local apparent
  // hours, keeping the longitude. The TT is needed because the stored angle carries no date. This
  // path differs from the equation of origins used for GAST.
  const double ee = BASE_TRY(equation_of_equinoxes(tt));
  return LMST(SiderealAngle::from_hours(angle.hours - radians_to_hours(ee)), location);
}

TimeResult<GMST> LAST::to_gmst(const TT& tt) const {
  const double ee = BASE_TRY(equation_of_equinoxes(tt));
  // Reduced once after removing the equation and again inside from_hours after removing the
  // longitude.
  const double local_mean = reduce_hours(angle.hours - radians_to_hours(ee));
  return GMST(SiderealAngle::from_hours(local_mean - radians_to_hours(location.longitude())));
}

std::string LAST::display() const { return local_text("LAST", angle, location); }

// --- ObservatoryContext ----------------------------------------------------------------------

TimeResult<GMST> ObservatoryContext::gmst() const { return GMST::from_ut1_and_tt(ut1, tt); }
TimeResult<GAST> ObservatoryContext::gast() const { return GAST::from_ut1_and_tt(ut1, tt); }
TimeResult<LMST> ObservatoryContext::lmst() const { return LMST::from_ut1_tt_and_location(ut1, tt, location); }
TimeResult<LAST> ObservatoryContext::last() const { return LAST::from_ut1_tt_and_location(ut1, tt, location); }

// The four are computed separately: lmst() repeats the GMST work and last() the GAST work, so
// nutation is evaluated more than once. The first failure is returned and the rest skipped.
TimeResult<SiderealTimes> ObservatoryContext::all_sidereal_times() const {
  const GMST gm = BASE_TRY(gmst());
  const GAST ga = BASE_TRY(gast());
  const LMST lm = BASE_TRY(lmst());
  const LAST la = BASE_TRY(last());
  return SiderealTimes{gm, ga, lm, la};
}

TimeResult<double> ObservatoryContext::hour_angle_to_target(double ra_hours) const {
  const LAST la = BASE_TRY(last());
  // The difference is not reduced, so it can be negative or larger than 12 h.
  return la.angle.hours - ra_hours;
}

TimeResult<Location> ObservatoryContext::observatory_location(std::string_view name) {
  // Names must match exactly, including case, and "keck" and "mauna_kea" share one site. A failure
  // from Location::from_degrees passes through.
  if (name == "vlt") return BASE_TRY(Location::from_degrees(-24.6275, -70.4044, 2635.0));
  if (name == "keck" || name == "mauna_kea") return BASE_TRY(Location::from_degrees(19.8283, -155.4783, 4145.0));
  if (name == "palomar") return BASE_TRY(Location::from_degrees(33.3563, -116.865, 1712.0));
  if (name == "greenwich") return Location::greenwich();
  return std::unexpected(TimeError::calculation("Unknown observatory: " + std::string(name)));
}

std::string ObservatoryContext::info() const {
  // Height is shown without decimals, and each date as the single sum jd1 + jd2, which can round
  // away part of the fraction.
  return "Observatory at (" + degrees4(location.latitude()) + "°, " + degrees4(location.longitude()) + "°, " +
         base::fixed_f64(location.height(), 0) + "m) - UT1: " + base::display_f64(ut1.jd1() + ut1.jd2()) +
         ", TT: " + base::display_f64(tt.jd1() + tt.jd2());
}

}  // namespace quorin_time
