#include "scripts/sound.hpp"

#include "shared.hpp"

namespace quilbo {

Sound::Sound(platform::App& app) : app_(app) {
  auto& s = shared(app);
  s.sfxEn = true;
  s.sTrackEn = false;
  app.audio().setMusicChannel(musicChannel);
  onSFX_ = app.events().listen("onSFX", [this](const platform::Event& e) { onSFX(e); });
}

void Sound::init() {
  static const std::pair<const char*, const char*> files[] = {
      {"match", "sounds/sfx/sound-match-2.wav"},
      {"win", "sounds/sfx/sound-win-1.wav"},
      {"lose", "sounds/sfx/sound-failed-2.wav"},
      {"click", "sounds/sfx/sound-buttonpress.wav"},
  };
  for (const auto& [name, file] : files) effects[name] = app_.audio().loadSound(file);
}

void Sound::enableSFX(bool enabled) { shared(app_).sfxEn = enabled; }

void Sound::onSFX(const platform::Event& event) {
  auto it = effects.find(event.text("sfx"));
  if (it == effects.end()) return;
  if (!shared(app_).sfxEn) return;
  const int channel = app_.audio().findFreeChannel(firstEffectChannel);
  if (channel == 0) return;  // every channel busy: the effect is dropped
  app_.audio().play(it->second, {.channel = channel});
}

void Sound::playSoundTrack(const std::string& path) {
  if (!firstPlay) {
    app_.audio().resume(musicChannel);
    return;
  }
  firstPlay = false;
  shared(app_).sTrackEn = true;
  track_ = app_.audio().loadStream(path);
  app_.audio().play(track_, {.channel = musicChannel, .loops = -1, .fadeIn = 3000});
}

void Sound::pauseSoundTrack() { app_.audio().pause(musicChannel); }

Sound& sound(platform::App& app) {
  if (auto* s = app.modules().find<Sound>()) return *s;
  return app.modules().emplace<Sound>(app);
}

}  // namespace quilbo
