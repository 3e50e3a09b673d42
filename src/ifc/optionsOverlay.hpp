#pragma once

#include "platform/app.hpp"
#include "platform/scenes.hpp"

namespace quilbo {

// Music and sound effects on and off. The toggles start off at every visit, whatever the flags hold.
class OptionsOverlay : public platform::Scene {
 public:
  static constexpr const char* track = "sounds/music/sound-music-3a.wav";

  explicit OptionsOverlay(platform::App& app) : app_(app) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override {}
  void willExit() override {}
  void didExit() override {}
  void destroy() override {}

 private:
  void onMusic();
  void onSFX();
  void onBack();
  platform::App& app_;
};

}  // namespace quilbo
