#pragma once

#include "platform/app.hpp"

namespace quilbo {

// Runs once at launch, in an order the loaded modules rely on; then the scene manager drives the game.
void startup(platform::App& app);

// Android's system bars in the game's mode; nothing elsewhere.
void applySystemUiMode(platform::App& app);

// Steps of the start-up, also used on their own by tests that need only part of it.
void setFonts(platform::App& app);
void installBackKey(platform::App& app);
void loadAnimalSounds(platform::App& app);

}  // namespace quilbo
