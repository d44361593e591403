#pragma once

#include <cmath>

namespace mirovox::test {

// The point of [a, b] where `f` is largest, by golden-section search: `f`
// must rise to a single peak there. Each step keeps one inner point and its
// value and measures one new one, until the interval is no wider than
// `width`.
template <class F>
double GoldenSectionPeak(F&& f, double a, double b, double width) {
  const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
  double c = b - ratio * (b - a);
  double d = a + ratio * (b - a);
  double fc = f(c);
  double fd = f(d);
  while (b - a > width) {
    if (fc > fd) {
      b = d;
      d = c;
      fd = fc;
      c = b - ratio * (b - a);
      fc = f(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + ratio * (b - a);
      fd = f(d);
    }
  }
  return (a + b) / 2.0;
}

}  // namespace mirovox::test
