/*
 * Ties the scene names that the rest of the game passes to gotoScene and showOverlay to factories
 * that build the scene objects. Each factory captures the app by reference, so the app must
 * outlive the registrations.
 */
#include "ifc/catalogue.hpp"

#include "ifc/difficultyMenu.hpp"
#include "ifc/mainMenu.hpp"
#include "ifc/mainScreen.hpp"
#include "ifc/optionsOverlay.hpp"
#include "ifc/playGUI.hpp"
#include "ifc/resultOverlay.hpp"
#include "ifc/splash.hpp"
#include "platform/scenes.hpp"

namespace quilbo {

void addScenes(platform::App& app) {
  auto& scenes = app.scenes();
  scenes.add("splash", [&app] { return std::make_unique<Splash>(app); });
  scenes.add("mainScreen", [&app] { return std::make_unique<MainScreen>(app); });
  scenes.add("mainMenu", [&app] { return std::make_unique<MainMenu>(app); });
  // One class serves three names: the enum value is copied into each factory, so "hardMenu" builds
  // a DifficultyMenu for Difficulty::hard.
  for (const auto& d : difficulties)
    scenes.add(d.menu, [&app, d = d.difficulty] { return std::make_unique<DifficultyMenu>(app, d); });
  scenes.add("optionsOverlay", [&app] { return std::make_unique<OptionsOverlay>(app); });
  scenes.add("playGUI", [&app] { return std::make_unique<PlayGUI>(app); });
  scenes.add("won", [&app] { return std::make_unique<ResultOverlay>(app, wonLook()); });
  scenes.add("lost", [&app] { return std::make_unique<ResultOverlay>(app, lostLook()); });
}

}  // namespace quilbo
