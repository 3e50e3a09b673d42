#pragma once

#include "platform/app.hpp"

// Every scene of the game, named once. The scene manager takes names as strings; going through
// these turns a misspelt scene into a compile error instead of a request ignored at run time.
// The names are the ones traces show.
namespace quilbo::scene {

inline constexpr const char* splash = "splash";
inline constexpr const char* mainScreen = "mainScreen";
inline constexpr const char* mainMenu = "mainMenu";
inline constexpr const char* easyMenu = "easyMenu";
inline constexpr const char* mediumMenu = "mediumMenu";
inline constexpr const char* hardMenu = "hardMenu";
inline constexpr const char* optionsOverlay = "optionsOverlay";
inline constexpr const char* playGUI = "playGUI";
inline constexpr const char* won = "won";
inline constexpr const char* lost = "lost";

}  // namespace quilbo::scene

namespace quilbo {

// Registers every scene of the game with the scene manager.
void addScenes(platform::App& app);

}  // namespace quilbo
