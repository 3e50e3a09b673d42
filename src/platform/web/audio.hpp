#pragma once

#include <optional>
#include <string>

#include "platform/audio.hpp"

namespace platform::web {

// Plays through the page's Web Audio graph. The game names its sounds by their WAV files and
// hears their lengths from the site's list of them, so channels stay busy exactly as long as on
// the desktop; what plays is the site's compressed copy.
class WebAudio : public AudioDevice {
 public:
  std::optional<double> load(int soundId, const std::string& file, bool stream) override;
  void play(int channel, int soundId, int loops, double fadeInMs) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setMusicChannel(int channel) override;
};

}  // namespace platform::web
