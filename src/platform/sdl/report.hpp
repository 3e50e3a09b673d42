#pragma once

#include "platform/report.hpp"

namespace platform::sdl {

using Reporter = platform::Reporter;

}  // namespace platform::sdl
