#include "quorin_astrology/zodiac.hpp"

#include "quorin_astrology/chart.hpp"

namespace quorin_astrology::zodiac {

// One rule for every zodiac position of the engine: the natal chart's angles define it.
SignedLongitude SignedLongitude::from_radians(double x) {
  const chart::Angle a = chart::Angle::from_radians(x);
  return {a.longitude, a.degree_in_sign, a.sign};
}

std::string SignedLongitude::to_chart_format() const {
  return chart::Angle{longitude, degree_in_sign, sign}.to_chart_format();
}

}  // namespace quorin_astrology::zodiac
