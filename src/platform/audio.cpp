#include "platform/audio.hpp"

#include <algorithm>
#include <limits>

namespace platform {

SoundHandle Audio::loadSound(const std::string& file) { return load(file, false); }

SoundHandle Audio::loadStream(const std::string& file) { return load(file, true); }

SoundHandle Audio::load(const std::string& file, bool stream) {
  record({stream ? "loadStream" : "loadSound", 0, file, 0, 0});
  const int id = static_cast<int>(sounds_.size()) + 1;
  std::optional<double> length = device_.load(id, file, stream);
  // A failed load is stored too, without a length: ids come from the list's size, so skipping it
  // would give the next sound the same id.
  sounds_.push_back({file, length});
  // A sound that could not be loaded is the null handle: it plays nothing.
  return length ? SoundHandle{id} : SoundHandle{};
}

int Audio::findFreeChannel(int from) const {
  for (int channel = std::max(from, 1); channel <= channelCount; ++channel)
    if (!isActive(channel)) return channel;
  return 0;
}

bool Audio::isActive(int channel) const {
  if (!valid(channel)) return false;
  const Channel& c = channels_[channel];
  if (c.sound == 0) return false;
  // With an end at 500 ms the channel is free on the frame at 500, even if rounding puts that a
  // hair below.
  return c.pausedAt.has_value() || clock_.now() + timeTolerance < c.endMs;
}

bool Audio::isPaused(int channel) const { return isActive(channel) && channels_[channel].pausedAt.has_value(); }

int Audio::play(SoundHandle sound, Play options) {
  if (sound.id < 1 || sound.id > static_cast<int>(sounds_.size())) return 0;
  const Sound& s = sounds_[static_cast<std::size_t>(sound.id - 1)];
  if (!s.lengthMs) return 0;
  int channel = options.channel;
  if (channel == 0) {
    channel = findFreeChannel(options.firstChannel);
    if (channel == 0) return 0;
  }
  if (!valid(channel)) return 0;

  const double now = clock_.now();
  Channel& c = channels_[channel];
  c.sound = sound.id;
  c.startMs = now;
  // A 400 ms sound with loops 2 runs three times and ends 1200 ms from now; any negative count
  // never ends.
  c.endMs = options.loops < 0 ? std::numeric_limits<double>::infinity()
                              : now + *s.lengthMs * (static_cast<double>(options.loops) + 1);
  c.pausedAt.reset();
  record({"play", channel, s.file, options.loops, options.fadeIn});
  device_.play(channel, sound.id, options.loops, options.fadeIn);
  return channel;
}

void Audio::setMusicChannel(int channel) {
  // A channel that does not exist keeps none, as a play there would find none.
  musicChannel_ = valid(channel) ? channel : 0;
  device_.setMusicChannel(musicChannel_);
}

void Audio::pause(int channel) {
  record({"pause", channel, "", 0, 0});
  // Out of range goes no further (isActive is false): to some devices 0 or -1 means every channel.
  // An idle channel has nothing to pause.
  if (!isActive(channel) || isPaused(channel)) return;
  device_.pause(channel);
  channels_[channel].pausedAt = clock_.now();
}

void Audio::resume(int channel) {
  record({"resume", channel, "", 0, 0});
  if (!isPaused(channel)) return;
  device_.resume(channel);
  Channel& c = channels_[channel];
  // Paused at 400 and resumed at 700, an end of 1000 becomes 1300; an endless loop stays at
  // infinity.
  c.endMs += clock_.now() - *c.pausedAt;  // the paused time does not count towards its length
  c.pausedAt.reset();
}

void Audio::record(AudioOp op) {
  log_.push(op);
  observers_.emit(op);
}

}  // namespace platform
