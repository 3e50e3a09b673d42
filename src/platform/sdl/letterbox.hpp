#pragma once

#include "platform/device.hpp"
#include "platform/letterbox.hpp"

namespace platform::sdl {

// The device profile of an output of this size. Its screen is cut to the visible area, so the
// screen edges the game computes stay on the backgrounds however wide the window is.
DeviceProfile profileFor(double outputWidth, double outputHeight, const LetterboxSettings& settings = {});

}  // namespace platform::sdl
