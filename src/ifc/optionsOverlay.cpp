#include "ifc/optionsOverlay.hpp"

#include <string>

#include "ifc/catalogue.hpp"
#include "ifc/style.hpp"
#include "scripts/buttonStyle.hpp"
#include "scripts/sound.hpp"
#include "scripts/toggleButtonClass.hpp"
#include "shared.hpp"

namespace quilbo {

namespace {

// The outline alone was too faint to tell on from off, so the label says it in words.
std::string caption(const std::string& name, bool on) { return name + (on ? ": On" : ": Off"); }

// A toggle rests in the look of its flag, selected meaning on, whatever the presses before did.
void showState(PushButton& button, const std::string& name, bool on) {
  if (button.isSelected() != on) button.toggle(true);
  button.setText(caption(name, on));
}

}  // namespace

void OptionsOverlay::create(const platform::SceneParams&) {
  const auto style = menuStyle(24, outlineGrey);
  const auto& flags = shared(app_);
  auto music = ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::centreY - 45, caption(musicName, flags.sTrackEn),
      [this](PushButton& button, const platform::TouchEvent&) { onMusic(button); }, style);
  showState(*music, musicName, flags.sTrackEn);
  auto sfx = ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::centreY + 45, caption(sfxName, flags.sfxEn),
      [this](PushButton& button, const platform::TouchEvent&) { onSFX(button); }, style);
  showState(*sfx, sfxName, flags.sfxEn);
  ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::footerY(app_), "Back",
      [this](PushButton&, const platform::TouchEvent&) { onBack(); }, style);
}

void OptionsOverlay::onMusic(PushButton& button) {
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
  showState(button, musicName, s.sTrackEn);
}

// Switched on, the click of this very press is heard; switched off, nothing is posted.
void OptionsOverlay::onSFX(PushButton& button) {
  if (!shared(app_).sfxEn) {
    sound(app_).enableSFX(true);
    ifc::postClick(app_);
  } else {
    sound(app_).enableSFX(false);
  }
  showState(button, sfxName, shared(app_).sfxEn);
}

void OptionsOverlay::onBack() {
  app_.scenes().hideOverlay(platform::Effect::slideRight, ifc::effectMs);
  ifc::postClick(app_);
  app_.scenes().showOverlay(scene::mainMenu, platform::Effect::fromLeft, ifc::effectMs);
}

}  // namespace quilbo
