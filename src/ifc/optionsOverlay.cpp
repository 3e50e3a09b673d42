#include "ifc/optionsOverlay.hpp"

#include "ifc/style.hpp"
#include "scripts/buttonStyle.hpp"
#include "scripts/sound.hpp"
#include "scripts/toggleButtonClass.hpp"
#include "shared.hpp"

namespace quilbo {

void OptionsOverlay::create(const platform::SceneParams&) {
  const auto style = menuStyle(24, outlineGrey);
  ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::centreY - 45, "Music",
      [this](PushButton&, const platform::TouchEvent&) { onMusic(); }, style);
  ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::centreY + 45, "SFX",
      [this](PushButton&, const platform::TouchEvent&) { onSFX(); }, style);
  ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::footerY(app_), "Back",
      [this](PushButton&, const platform::TouchEvent&) { onBack(); }, style);
}

void OptionsOverlay::onMusic() {
  auto& s = shared(app_);
  if (!s.sTrackEn) {
    sound(app_).playSoundTrack(track);
    ifc::postClick(app_);
    s.sTrackEn = true;
  } else {
    sound(app_).pauseSoundTrack();
    ifc::postClick(app_);
    s.sTrackEn = false;
  }
}

// Switched on, the click of this very press is heard; switched off, nothing is posted.
void OptionsOverlay::onSFX() {
  if (!shared(app_).sfxEn) {
    sound(app_).enableSFX(true);
    ifc::postClick(app_);
  } else {
    sound(app_).enableSFX(false);
  }
}

void OptionsOverlay::onBack() {
  app_.scenes().hideOverlay(platform::Effect::slideRight, ifc::effectMs);
  ifc::postClick(app_);
  app_.scenes().showOverlay("mainMenu", platform::Effect::fromLeft, ifc::effectMs);
}

}  // namespace quilbo
