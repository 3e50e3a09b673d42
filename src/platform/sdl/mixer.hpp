#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/audio.hpp"
#include "platform/sdl/report.hpp"

namespace platform::sdl {

// Plays the game's sound with SDL_mixer. The game's music channel is the streamed music (the
// mixer's music, which is no channel); the other game channels are mixer channels in order. Without an audio
// device it stays silent, says so once, and still reports each sound's length so the engine's
// channel bookkeeping matches the headless runs. The device is opened, and a WAV file decoded,
// only when there is time for it (prepareNext()) or when it is needed at the latest: a load
// reads the file's header, so start-up waits for neither.
class MixerAudio : public AudioDevice {
 public:
  explicit MixerAudio(std::string assetDir, Reporter::Sink report = {});
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  // Opens the device if it was not yet.
  bool silent() const;
  // Does the next piece of what was left for later: opening the device, then decoding one sound
  // loaded but not yet decoded. Returns whether anything is left.
  bool prepareNext();

  std::optional<double> load(int soundId, const std::string& file, bool stream) override;
  void play(int channel, int soundId, int loops, double fadeInMs) override;
  void pause(int channel) override;
  void resume(int channel) override;
  void setMusicChannel(int channel) override;

  // The mixer channel for a game channel: the others than the music channel map to 0, 1, ... in
  // order (2..32 to 0..30 with music on 1); a whole sound played on the music channel goes to the
  // spare mixer channel 31; anything else has none. The mixer itself would accept a channel that
  // does not exist and play nothing without a word.
  static std::optional<int> mixerChannel(int gameChannel, int musicChannel);
  // Mixer channels to allocate: one per game channel but the music's, and the spare one.
  static constexpr int mixerChannels = Audio::channelCount;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
