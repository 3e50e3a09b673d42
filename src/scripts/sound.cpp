/*
 * Plays short effects in answer to SfxEvents and streams one looping music track on a channel of
 * its own. An event finds its sound under the name init() stored it by, so one that comes before
 * init() stays silent. The sfxEn switch lives in the shared values and is read at each event.
 */
#include "scripts/sound.hpp"

#include "shared.hpp"

namespace quilbo {

Sound::Sound(platform::App& app) : app_(app) {
  auto& s = shared(app);
  s.sfxEn = true;
  s.sTrackEn = false;
  app.audio().setMusicChannel(musicChannel);
  onSFX_ = listenFor<SfxEvent>(app, [this](const SfxEvent& e) { onSFX(e); });
}

void Sound::init() {
  static const std::pair<Sfx, const char*> files[] = {
      {Sfx::match, "sounds/sfx/sound-match-2.wav"},
      {Sfx::win, "sounds/sfx/sound-win-1.wav"},
      {Sfx::lose, "sounds/sfx/sound-failed-2.wav"},
      {Sfx::click, "sounds/sfx/sound-buttonpress.wav"},
  };
  for (const auto& [sfx, file] : files) effects[toString(sfx)] = app_.audio().loadSound(file);
}

void Sound::enableSFX(bool enabled) { shared(app_).sfxEn = enabled; }

void Sound::onSFX(const SfxEvent& event) {
  auto it = effects.find(toString(event.sfx));
  if (it == effects.end()) return;
  if (!shared(app_).sfxEn) return;
  // Asks from channel 2 up, which leaves channel 1 to the music.
  const int channel = app_.audio().findFreeChannel(firstEffectChannel);
  if (channel == 0) return;  // every channel busy: the effect is dropped
  app_.audio().play(it->second, {.channel = channel});
}

void Sound::playSoundTrack(const std::string& path) {
  // Only the first call uses `path`; later ones resume the music channel, whatever path they name.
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
