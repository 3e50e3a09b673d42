#pragma once

#include <cstdint>
#include <random>

namespace platform {

// Our own draws on top of mt19937, so a seed gives the same numbers on every
// standard library (the web build's differs from the native one).
class Random {
 public:
  void seed(std::uint32_t s) { engine_.seed(s); }
  // Uniform in [0, 1).
  double real() { return static_cast<double>(engine_()) / 4294967296.0; }
  // Uniform whole number from 1 to n (n >= 1).
  int whole(int n) { return 1 + static_cast<int>(real() * n); }

 private:
  std::mt19937 engine_{5489U};
};

// Nearest whole number, halves up (2.5 -> 3, -2.5 -> -2).
double roundHalfUp(double x);

}  // namespace platform
