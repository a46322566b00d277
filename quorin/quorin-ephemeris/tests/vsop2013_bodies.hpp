#pragma once
// Every body of the VSOP2013 tables, in table order.
#include "quorin_ephemeris/vsop2013.hpp"

namespace ephemeris_test {

inline constexpr quorin_ephemeris::Vsop2013Body ALL_BODIES[] = {
    quorin_ephemeris::Vsop2013Body::Mercury, quorin_ephemeris::Vsop2013Body::Venus,
    quorin_ephemeris::Vsop2013Body::Emb,     quorin_ephemeris::Vsop2013Body::Mars,
    quorin_ephemeris::Vsop2013Body::Jupiter, quorin_ephemeris::Vsop2013Body::Saturn,
    quorin_ephemeris::Vsop2013Body::Uranus,  quorin_ephemeris::Vsop2013Body::Neptune,
    quorin_ephemeris::Vsop2013Body::Pluto};

}  // namespace ephemeris_test
