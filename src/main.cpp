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
#include "text.hpp"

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
  // TRANSLATORS: the font of the buttons, the counter and the countdown; write NotoSans-Bold.ttf
  // when it lacks a letter of your language, else keep it.
  s.gameFont2 = fontFor(app, NC_("font", "DroidSans-Bold.ttf"));
  // TRANSLATORS: the font of "You Won!" and "You Lost!"; write NotoSans-Bold.ttf when it lacks a
  // letter of your language, else keep it.
  s.gameFont3 = fontFor(app, NC_("font", "Galindo-Regular.ttf"));
}

void installBackKey(platform::App& app) {
  auto* backKey = app.modules().find<BackKey>();
  if (!backKey) backKey = &app.modules().emplace<BackKey>();
  backKey->listening = app.keys().listen([&app](const platform::KeyEvent& key) {
    if (key.keyName == "volumeup" || key.keyName == "volumedown") return false;
    if (key.keyName == "back" && key.phase == platform::KeyPhase::down) {
      // TRANSLATORS: the alert before the game is left: its title, its question, then its two buttons.
      app.system().showAlert(tr(app, "EXIT"), tr(app, "ARE YOU SURE?"), {tr(app, "NO"), tr(app, "YES")},
                             [&app](int button) {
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
  // Unbuffered, so every printed line reaches the device log at once.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // No status bar over the top of the screen; Android's bars are the UI mode's, next.
  if (!isAndroid(app)) app.system().hideStatusBar();
  // Android's bars out of the game's way, as far as the device allows.
  applySystemUiMode(app);
  // The game's fonts, before the button classes, which take gameFont2 as their label font when defined.
  setFonts(app);
  // A different deal of cards on every run.
  app.random().seed(static_cast<std::uint32_t>(app.backend().calendarSeconds()));
  // The two button classes every screen builds its buttons from.
  loadPushButtonClass(app);
  loadToggleButtonClass(app);
  // Every scene registered before the first go-to names one.
  addScenes(app);
  // The screen edges, taken once here for every layout.
  shared(app).edges = app.device().edges();
  // The back key asks before the game is left.
  installBackKey(app);
  // The sound module, its onSFX listener in place before any screen posts a click.
  sound(app);
  // The advert listener needs nothing loaded: its table printer is platform::prettyPrint.
  // The animals' sounds, loaded whole now, so a matched pair's animal is heard without delay.
  loadAnimalSounds(app);
  // The four effects, loaded whole for the same reason.
  sound(app).init();
  // Every run counts adverts from the same start: the first request prints 3.
  shared(app).adCount = 2;
  // The advert service, ready before the play screen asks for its first advert.
  startAdverts(app);
  // The splash, at once: there is nothing on screen yet to move away from.
  app.scenes().gotoScene(scene::splash);
  // Memory that removed objects held is given back twice a second, for the whole run.
  app.timers().performDetached(
      collectEveryMs, [&app] { app.collect(); }, 0);
}

}  // namespace quilbo
