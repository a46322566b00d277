#pragma once
// A civil date and time of day, field by field, as the tests write them.

namespace time_test {

struct Civil {
  int y, m, d, h, mi;
  double s;
};

}  // namespace time_test
