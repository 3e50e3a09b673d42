/*
 * Adds the sky, the ground and then the logo in create, and leaves showing the main menu to
 * didEnter, once the screen has entered.
 */
#include "ifc/mainScreen.hpp"

#include "ifc/catalogue.hpp"
#include "ifc/style.hpp"

namespace quilbo {

void MainScreen::create(const platform::SceneParams&) {
  ifc::drawSky(view());
  ifc::drawGround(view(), "images/back-main.png");
  auto& logo = view().add<platform::Image>("images/back-main-logo.png", 768, 256);
  logo.x = ifc::centreX;
  logo.y = ifc::centreY - 350;
}

void MainScreen::didEnter() { app_.scenes().showOverlay(scene::mainMenu, platform::Effect::fromLeft, ifc::effectMs); }

}  // namespace quilbo
