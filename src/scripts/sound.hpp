#pragma once

#include <map>
#include <string>

#include "platform/app.hpp"
#include "scripts/gameEvents.hpp"

namespace quilbo {

// The four effects, played on request through onSFX, and the one music track on channel 1.
class Sound {
 public:
  static constexpr int musicChannel = 1;
  static constexpr int firstEffectChannel = 2;

  // Loading the module: sfxEn on, sTrackEn off, listening for onSFX; the engine hears which
  // channel is the music's.
  explicit Sound(platform::App& app);

  void init();
  void enableSFX(bool enabled);
  void playSoundTrack(const std::string& path);
  void pauseSoundTrack();

  std::map<std::string, platform::SoundHandle> effects;
  bool firstPlay = true;

 private:
  void onSFX(const SfxEvent& event);
  platform::App& app_;
  platform::SoundHandle track_;
  platform::Connection onSFX_;
};

// Loads the module on the first call; start-up makes that call after the event bus exists.
Sound& sound(platform::App& app);

}  // namespace quilbo
