#pragma once

#include <cstdint>

#include "platform/display.hpp"

namespace platform::sdl {

// A cheap fingerprint of everything that decides what the stage looks like: the tree's shape,
// every position, scale, alpha and visibility, texts, colours, files and sprite frames. The
// window redraws only when it changes.
std::uint64_t displayDigest(const Stage& stage);

}  // namespace platform::sdl
