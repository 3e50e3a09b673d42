#include "platform/random.hpp"

#include <cmath>

namespace platform {

double roundHalfUp(double x) { return std::floor(x + 0.5); }

}  // namespace platform
