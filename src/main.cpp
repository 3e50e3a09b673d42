#include "main.hpp"

#include <cstdio>
#include <string>

#include "adverts.hpp"
#include "ifc/catalogue.hpp"
#include "platform/scenes.hpp"
#include "scripts/pushButtonClass.hpp"
#include "scripts/sound.hpp"
#include "scripts/toggleButtonClass.hpp"
#include "shared.hpp"

namespace quilbo {

namespace {

constexpr double collectEveryMs = 500;

bool isAndroid(platform::App& app) { return app.device().platformName() == "Android"; }

// The back key's confirmation listens for the whole run; as a module it goes before the keys do.
struct BackKey {
  platform::Connection listening;
};

}  // namespace

void applySystemUiMode(platform::App& app) {
  if (!isAndroid(app)) return;
  const auto level = app.device().androidApiLevel();
  // A device that does not say counts as a new one.
  app.system().setUiMode(level && *level < 19 ? platform::UiMode::lowProfile : platform::UiMode::immersiveSticky);
}

void setFonts(platform::App& app) {
  auto& s = shared(app);
  s.gameFont = platform::systemFont;
  s.gameFont2 = "DroidSans-Bold.ttf";
  s.gameFont3 = "Galindo-Regular.ttf";
}

void installBackKey(platform::App& app) {
  auto* backKey = app.modules().find<BackKey>();
  if (!backKey) backKey = &app.modules().emplace<BackKey>();
  backKey->listening = app.keys().listen([&app](const platform::KeyEvent& key) {
    if (key.keyName == "volumeUp" || key.keyName == "volumeDown") return false;
    if (key.keyName == "back" && key.phase == platform::KeyPhase::down) {
      app.system().showAlert("EXIT", "ARE YOU SURE?", {"NO", "YES"}, [&app](int button) {
        if (button == 2) app.system().requestExit();
      });
    }
    return true;  // the system never runs its own back action
  });
}

void loadAnimalSounds(platform::App& app) {
  auto& sounds = shared(app).animalSounds;
  for (int n = 1; n <= 10; ++n) sounds[n] = app.audio().loadSound("sounds/animals/" + std::to_string(n) + ".wav");
}

void startup(platform::App& app) {
  // 1. Every printed line reaches the log at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // 2, 3. System bars.
  if (!isAndroid(app)) app.system().hideStatusBar();
  applySystemUiMode(app);
  // 4. Fonts, before the button classes take gameFont2 as their label font.
  setFonts(app);
  // 5.
  app.random().seed(static_cast<std::uint32_t>(app.backend().calendarSeconds()));
  // 6.
  loadPushButtonClass(app);
  loadToggleButtonClass(app);
  // 7. The scene manager, with the game's scenes.
  addScenes(app);
  // 8. Screen edges (taken once), the event bus, the back key.
  shared(app).edges = app.device().edges();
  installBackKey(app);
  // 9. Needs the event bus for its onSFX listener.
  sound(app);
  // 10. The table pretty-printer is platform::prettyPrint; nothing to load.
  // 11.
  loadAnimalSounds(app);
  // 12.
  sound(app).init();
  // 13.
  shared(app).adCount = 2;
  // 14.
  startAdverts(app);
  // 15. At once, no transition.
  app.scenes().gotoScene("splash");
  // 16. Memory reclaimed for the whole run.
  app.timers().performWithDelay(
      collectEveryMs, [&app] { app.collect(); }, 0);
}

}  // namespace quilbo
