#include "ifc/splash.hpp"

#include "config.hpp"
#include "ifc/catalogue.hpp"
#include "ifc/style.hpp"

namespace quilbo {

void Splash::create(const platform::SceneParams&) {
  auto& image =
      view().add<platform::Image>("images/intro-logo-screen-1.png", config::backgroundWidth, config::backgroundHeight);
  image.x = ifc::centreX;
  image.y = ifc::centreY;
  timer_ = app_.timers().performWithDelay(showMs, [this] { leave(); });
  image.touchHandler = [this](platform::TouchEvent& event) {
    if (event.phase == platform::TouchPhase::ended) {
      timer_.cancel();
      leave();
    }
    return true;  // a cancelled touch is taken and does nothing
  };
}

void Splash::leave() { app_.scenes().gotoScene(scene::mainScreen, platform::Effect::crossFade, fadeMs); }

// Let go here, not with the scene: the scene object is deleted only at the next step, and its
// timer could fire before then.
void Splash::destroy() { timer_.cancel(); }

}  // namespace quilbo
