#include "platform/random.hpp"

#include <cmath>

namespace platform {

// Not floor(x + 0.5): that sum rounds, so 0.49999999999999994 would become 1 and odd
// numbers above 2^52 would move to the next even one. x - floor(x) is exact.
double roundHalfUp(double x) {
  const double down = std::floor(x);
  return x - down >= 0.5 ? down + 1 : down;
}

}  // namespace platform
