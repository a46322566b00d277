#pragma once
// Dates the model tests sweep against the reference library.
#include <cmath>
#include <vector>

namespace core_test {

struct Date {
  double jd1, jd2;
};

// 1800 to 2200 every 1000.37 days, with changing day fractions and both usual splits of a date.
inline std::vector<Date> sweep_1800_2200() {
  std::vector<Date> out;
  int i = 0;
  for (double jd = 2378496.5; jd <= 2524593.5; jd += 1000.37, ++i) {
    double whole = std::floor(jd), frac = jd - whole;
    if (i % 2 == 0)
      out.push_back({whole, frac});
    else
      out.push_back({2400000.5, jd - 2400000.5});
  }
  return out;
}

}  // namespace core_test
