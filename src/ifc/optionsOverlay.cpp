#include "ifc/optionsOverlay.hpp"

#include <string>

#include "ifc/catalogue.hpp"
#include "ifc/style.hpp"
#include "scripts/buttonStyle.hpp"
#include "scripts/sound.hpp"
#include "scripts/toggleButtonClass.hpp"
#include "shared.hpp"
#include "text.hpp"

namespace quilbo {

namespace {

// The outline alone was too faint to tell on from off, so the label says it in words.
std::string caption(platform::App& app, const std::string& name, bool on) {
  if (name == OptionsOverlay::musicName) return tr(app, on ? N_("Music: On") : N_("Music: Off"));
  // TRANSLATORS: the switch of the sound effects (clicks, matches, the end of a game).
  return tr(app, on ? N_("SFX: On") : N_("SFX: Off"));
}

// A toggle rests in the look of its flag, selected meaning on, whatever the presses before did.
void showState(platform::App& app, PushButton& button, const std::string& name, bool on) {
  if (button.isSelected() != on) button.toggle(true);
  button.setText(caption(app, name, on));
}

}  // namespace

void OptionsOverlay::create(const platform::SceneParams&) {
  const auto style = menuStyle(24, outlineGrey);
  const auto& flags = shared(app_);
  auto music = ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::centreY - 45, caption(app_, musicName, flags.sTrackEn),
      [this](PushButton& button, const platform::TouchEvent&) { onMusic(button); }, style);
  showState(app_, *music, musicName, flags.sTrackEn);
  auto sfx = ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::centreY + 45, caption(app_, sfxName, flags.sfxEn),
      [this](PushButton& button, const platform::TouchEvent&) { onSFX(button); }, style);
  showState(app_, *sfx, sfxName, flags.sfxEn);
  ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::footerY(app_), tr(app_, "Back"),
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
  showState(app_, button, musicName, s.sTrackEn);
}

// Switched on, the click of this very press is heard; switched off, nothing is posted.
void OptionsOverlay::onSFX(PushButton& button) {
  if (!shared(app_).sfxEn) {
    sound(app_).enableSFX(true);
    ifc::postClick(app_);
  } else {
    sound(app_).enableSFX(false);
  }
  showState(app_, button, sfxName, shared(app_).sfxEn);
}

void OptionsOverlay::onBack() {
  app_.scenes().hideOverlay(platform::Effect::slideRight, ifc::effectMs);
  ifc::postClick(app_);
  app_.scenes().showOverlay(scene::mainMenu, platform::Effect::fromLeft, ifc::effectMs);
}

}  // namespace quilbo
