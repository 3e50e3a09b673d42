#pragma once

#include "platform/app.hpp"

namespace quilbo {

// Registers every scene of the game with the scene manager.
void addScenes(platform::App& app);

}  // namespace quilbo
