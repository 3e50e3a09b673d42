/*
 * Hands each sound call on to the page's bridge functions; load alone decides something, asking
 * for the length first and passing on only sounds that have one.
 */
#include "platform/web/audio.hpp"

#include "platform/web/bridge.hpp"

namespace platform::web {

std::optional<double> WebAudio::load(int soundId, const std::string& file, bool stream) {
  const double length = quilboSoundLength(file.c_str());
  // Zero is a valid length and still loads; only a negative one means failure.
  if (length < 0) {
    quilboConsole(1, ("cannot load sound " + file + ": the site has no such sound").c_str());
    return std::nullopt;
  }
  quilboSoundLoad(soundId, file.c_str(), stream ? 1 : 0);
  return length;
}

void WebAudio::play(int channel, int soundId, int loops, double fadeInMs) {
  quilboSoundPlay(channel, soundId, loops, fadeInMs);
}

void WebAudio::pause(int channel) { quilboSoundPause(channel); }

void WebAudio::resume(int channel) { quilboSoundResume(channel); }

void WebAudio::setMusicChannel(int channel) { quilboSoundMusicChannel(channel); }

}  // namespace platform::web
