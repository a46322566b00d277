#pragma once
// ΔT, the difference between the uniform and the rotational time scales.
// References: L. V. Morrison & F. R. Stephenson, "Historical values of the Earth's clock error ΔT
//   and the calculation of eclipses", J. Hist. Astron. 35, 327, 2004; F. Espenak & J. Meeus, "Five
//   Millennium Canon of Solar Eclipses: -1999 to +3000", NASA/TP-2006-214141, 2006.

namespace quorin_validation {

// ΔT = TT − UT1 in seconds for a Julian date (callers pass the UTC date of an instant):
// a table from 1968 to 2030 and polynomial pieces outside it. The pieces do not join; the
// jumps at 1900, 1968 and 2030 are part of the model.
double delta_t_seconds(double jd);

}  // namespace quorin_validation
