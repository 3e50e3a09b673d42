/*
 * Ties each scene name to a factory that builds its scene object, so other code can ask for a
 * scene by name alone. The factories hold the app by reference, so the app must outlive them.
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
  scenes.add(scene::splash, [&app] { return std::make_unique<Splash>(app); });
  scenes.add(scene::mainScreen, [&app] { return std::make_unique<MainScreen>(app); });
  scenes.add(scene::mainMenu, [&app] { return std::make_unique<MainMenu>(app); });
  // Each factory copies its own difficulty, so easyMenu builds a DifficultyMenu for
  // Difficulty::easy.
  for (const auto& d : difficulties)
    scenes.add(d.menu, [&app, d = d.difficulty] { return std::make_unique<DifficultyMenu>(app, d); });
  scenes.add(scene::optionsOverlay, [&app] { return std::make_unique<OptionsOverlay>(app); });
  scenes.add(scene::playGUI, [&app] { return std::make_unique<PlayGUI>(app); });
  scenes.add(scene::won, [&app] { return std::make_unique<ResultOverlay>(app, wonLook()); });
  scenes.add(scene::lost, [&app] { return std::make_unique<ResultOverlay>(app, lostLook()); });
}

}  // namespace quilbo
