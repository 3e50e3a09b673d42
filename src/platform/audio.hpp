#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/history.hpp"
#include "platform/signal.hpp"

namespace platform {

// A loaded sound; 0 is none (a file that could not be loaded plays nothing).
struct SoundHandle {
  int id = 0;
  explicit operator bool() const { return id != 0; }
};

// One audio operation as the game asked for it.
struct AudioOp {
  std::string op;   // "loadSound", "loadStream", "play", "pause", "resume"
  int channel = 0;  // 0 where it does not apply
  std::string file;
  int loops = 0;  // 0 once, -1 without end
  double fadeIn = 0;
};

// What a backend does with sound: the headless one records, the SDL one plays.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Returns the sound's length in ms, or nothing when the file cannot be loaded.
  virtual std::optional<double> load(int soundId, const std::string& file, bool stream) = 0;
  virtual void play(int channel, int soundId, int loops, double fadeInMs) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  // The channel the game keeps for its streamed music (0: none); said before anything plays.
  virtual void setMusicChannel(int /*channel*/) {}
};

// Channels counted from 1. A channel is busy from a play until its sound has run its length
// (forever when looping), paused time included; the engine keeps this itself so "first free
// channel" is the same on every backend.
class Audio {
 public:
  static constexpr int channelCount = 32;
  Audio(const Clock& clock, AudioDevice& device) : clock_(clock), device_(device) {}

  SoundHandle loadSound(const std::string& file);
  SoundHandle loadStream(const std::string& file);
  // channel 0: the first free channel from `firstChannel` up. Returns the channel, or 0
  // when none is free or the sound is not loaded. loops: 0 once, -1 without end.
  struct Play {
    int channel = 0;
    int loops = 0;
    double fadeIn = 0;
    int firstChannel = 2;
  };
  int play(SoundHandle sound, Play options);
  int play(SoundHandle sound) { return play(sound, Play{}); }
  // The first free channel from `from` upward, or 0.
  int findFreeChannel(int from) const;
  bool isActive(int channel) const;
  bool isPaused(int channel) const;
  void pause(int channel);
  void resume(int channel);
  // The game's music channel (0: none): the backend streams what plays there, and the app
  // pauses it while the window is out of sight. The game says which at start-up.
  void setMusicChannel(int channel);
  int musicChannel() const { return musicChannel_; }

  // Observers see each operation as it is logged (traces, tests).
  Connection observe(std::function<void(const AudioOp&)> observer) { return observers_.connect(std::move(observer)); }
  // The latest operations; keepWholeLog() keeps all of them from then on.
  const std::vector<AudioOp>& log() const { return log_.entries(); }
  void keepWholeLog() { log_.keepWhole(); }

 private:
  struct Sound {
    std::string file;
    std::optional<double> lengthMs;
  };
  struct Channel {
    int sound = 0;
    double startMs = 0;
    double endMs = 0;  // infinity when looping without end
    std::optional<double> pausedAt;
  };
  SoundHandle load(const std::string& file, bool stream);
  void record(AudioOp op);
  bool valid(int channel) const { return channel >= 1 && channel <= channelCount; }
  const Clock& clock_;
  AudioDevice& device_;
  int musicChannel_ = 0;
  std::vector<Sound> sounds_;
  Channel channels_[channelCount + 1];
  History<AudioOp> log_;
  Signal<const AudioOp&> observers_;
};

}  // namespace platform
