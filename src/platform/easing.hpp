#pragma once

#include <cmath>

namespace platform::easing {

// Pure functions of the time fraction t in [0, 1], giving the fraction of the change covered.
using Fn = double (*)(double);

inline double linear(double t) { return t; }
inline double inQuad(double t) { return t * t; }
inline double outQuad(double t) { return t * (2 - t); }
inline double inOutQuad(double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }
inline double inCirc(double t) { return 1 - std::sqrt(1 - t * t); }
inline double outCirc(double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
inline double inOutCirc(double t) {
  return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1) / 2;
}

}  // namespace platform::easing
