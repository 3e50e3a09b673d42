#include "ifc/playGUI.hpp"

#include "ifc/catalogue.hpp"
#include "ifc/style.hpp"
#include "shared.hpp"

namespace quilbo {

void PlayGUI::create(const platform::SceneParams& params) {
  Preset preset = defaultPreset();
  if (params.is_object() && params.contains("board")) preset = params["board"].get<Preset>();
  ifc::drawSky(view());
  ifc::drawGround(view(), "images/back-play.png");
  // The countdown starts now, before the entry effect.
  game(app_).create(&view(), preset);
}

void PlayGUI::didEnter() {
  app_.console().print("++++++++++++ scene did Enter SHOW AD +++++++++++++");
  if (auto& showAd = shared(app_).showAd) showAd();
}

// Only the background leaves with the effect.
void PlayGUI::willExit() { game(app_).destroy(); }

void PlayGUI::didExit() { app_.scenes().removeScene(scene::playGUI); }

}  // namespace quilbo
