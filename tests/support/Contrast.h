// Colour contrast as WCAG 2.2 measures it: sRGB channels to linear light,
// relative luminance, and the ratio of two luminances.
#pragma once

#include <algorithm>
#include <cmath>

namespace vorn::test {

inline double LinearChannel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double RelativeLuminance(int red, int green, int blue) {
  return 0.2126 * LinearChannel(red) + 0.7152 * LinearChannel(green) + 0.0722 * LinearChannel(blue);
}

inline double ContrastRatio(double luminanceA, double luminanceB) {
  return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

}  // namespace vorn::test
