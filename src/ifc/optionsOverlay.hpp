#pragma once

#include "platform/app.hpp"
#include "platform/scenes.hpp"
#include "scripts/pushButtonClass.hpp"

namespace quilbo {

// Music and sound effects on and off. Each toggle shows its flag, on entry and after every press:
// selected and labelled "On" when it is on.
class OptionsOverlay : public platform::Scene {
 public:
  static constexpr const char* track = "sounds/music/sound-music-3a.wav";
  // The toggles' names; the label adds ": On" or ": Off".
  static constexpr const char* musicName = "Music";
  static constexpr const char* sfxName = "SFX";

  explicit OptionsOverlay(platform::App& app) : app_(app) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override {}
  void willExit() override {}
  void didExit() override {}
  void destroy() override {}

 private:
  void onMusic(PushButton& button);
  void onSFX(PushButton& button);
  void onBack();
  platform::App& app_;
};

}  // namespace quilbo
