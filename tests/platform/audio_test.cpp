/*
 * Drives Audio against a recording fake device and a clock that moves only when a test calls at(),
 * so channel lifetimes are checked without real sound. A load looks up a length in the fake, the
 * handle it returns goes into play, and that length together with the clock decides when the
 * channel is free again. Two traces are compared: audio.log() keeps the recorded operations,
 * device.calls what reached the device. The fixture has already loaded two sounds, so every test
 * starts with two log entries and with sound ids 1 and 2 in use.
 */
#include "platform/audio.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace platform {
namespace {

// A device with sounds of known lengths; anything else fails to load.
class FakeDevice : public AudioDevice {
 public:
  std::map<std::string, double> lengths{{"click.wav", 100}, {"music.wav", 1000}};
  // Loads are not noted here, so the list can be expected empty even after the fixture's own
  // loads.
  std::vector<std::string> calls;
  std::optional<double> load(int, const std::string& file, bool) override {
    auto it = lengths.find(file);
    return it == lengths.end() ? std::nullopt : std::optional<double>(it->second);
  }
  void play(int channel, int soundId, int loops, double) override {
    calls.push_back("play " + std::to_string(channel) + " " + std::to_string(soundId) + " " + std::to_string(loops));
  }
  void pause(int channel) override { calls.push_back("pause " + std::to_string(channel)); }
  void resume(int channel) override { calls.push_back("resume " + std::to_string(channel)); }
};

class AudioTest : public ::testing::Test {
 protected:
  // Takes an absolute time in milliseconds, not a step, and moves on to the next frame number with
  // it.
  void at(double ms) { clock.set(clock.frame() + 1, ms); }
  // Members are built in this order: audio needs the clock and the device, and the handles need
  // audio.
  Clock clock;
  FakeDevice device;
  Audio audio{clock, device};
  SoundHandle click = audio.loadSound("click.wav");
  SoundHandle music = audio.loadStream("music.wav");
};

TEST_F(AudioTest, LoadsAreRecordedAndAFailedLoadPlaysNothing) {
  const SoundHandle missing = audio.loadSound("missing.wav");
  EXPECT_TRUE(click);
  EXPECT_FALSE(missing);
  EXPECT_EQ(audio.play(missing), 0);
  EXPECT_EQ(audio.play(missing, {.channel = 5}), 0);
  EXPECT_EQ(audio.play(SoundHandle{99}), 0);
  ASSERT_EQ(audio.log().size(), 3U);
  EXPECT_EQ(audio.log()[0].op, "loadSound");
  EXPECT_EQ(audio.log()[1].op, "loadStream");
  EXPECT_EQ(audio.log()[2].op, "loadSound");
  EXPECT_EQ(audio.log()[2].file, "missing.wav");
  EXPECT_TRUE(device.calls.empty());
}

TEST_F(AudioTest, EffectsTakeTheFirstFreeChannelFromTwoUntilTheirLengthHasRun) {
  EXPECT_EQ(audio.play(click), 2);
  EXPECT_EQ(audio.play(click), 3);
  EXPECT_FALSE(audio.isActive(1));
  at(99);
  EXPECT_TRUE(audio.isActive(2));
  // Channels 2 and 3 still have 1 ms to run, so the search from 2 ends at 4.
  EXPECT_EQ(audio.findFreeChannel(2), 4);
  at(100);  // the first click has run its length
  EXPECT_FALSE(audio.isActive(2));
  EXPECT_EQ(audio.play(click), 2);
  EXPECT_EQ(audio.play(music, {.firstChannel = 1}), 1);  // channel 1 only when asked for
  const AudioOp& last = audio.log().back();
  EXPECT_EQ(last.op, "play");
  EXPECT_EQ(last.channel, 1);
  EXPECT_EQ(last.file, "music.wav");
  EXPECT_EQ(device.calls.back(), "play 1 2 0");
}

TEST_F(AudioTest, WhenEveryChannelIsBusyNothingPlays) {
  for (int i = 2; i <= Audio::channelCount; ++i) ASSERT_EQ(audio.play(click), i);
  // A play that finds no channel leaves no log entry, unlike a failed load, which does.
  const std::size_t logged = audio.log().size();
  EXPECT_EQ(audio.findFreeChannel(2), 0);
  EXPECT_EQ(audio.play(click), 0);
  EXPECT_EQ(audio.log().size(), logged);
  EXPECT_EQ(audio.findFreeChannel(1), 1);
}

TEST_F(AudioTest, PlayingOnAGivenChannelReplacesWhatIsThere) {
  EXPECT_EQ(audio.play(music, {.channel = 1, .loops = -1, .fadeIn = 250}), 1);
  EXPECT_EQ(audio.log().back().loops, -1);
  EXPECT_EQ(audio.log().back().fadeIn, 250);
  at(1e7);
  EXPECT_TRUE(audio.isActive(1));  // looping without end
  // The click brings its own length and loop count: started at 1e7, it frees the channel 100 ms
  // later although the music looped without end.
  EXPECT_EQ(audio.play(click, {.channel = 1}), 1);
  at(1e7 + 100);
  EXPECT_FALSE(audio.isActive(1));
  EXPECT_EQ(audio.play(click, {.channel = Audio::channelCount + 1}), 0);
  EXPECT_EQ(audio.play(click, {.channel = -1}), 0);
}

TEST_F(AudioTest, RepeatsKeepTheChannelBusyForEveryPass) {
  // Loops counts the repeats after the first pass, so 2 means three passes of 100 ms: busy at 299,
  // free at 300.
  audio.play(click, {.channel = 4, .loops = 2});
  at(299);
  EXPECT_TRUE(audio.isActive(4));
  at(300);
  EXPECT_FALSE(audio.isActive(4));
  // Adding the first pass to the largest int would overflow if done in int; the channel has to
  // stay busy for about 2.1e11 ms.
  audio.play(click, {.channel = 5, .loops = std::numeric_limits<int>::max()});
  at(1e9);
  EXPECT_TRUE(audio.isActive(5));
}

TEST_F(AudioTest, PausedTimeDoesNotCountTowardsTheLength) {
  audio.play(music, {.channel = 1});
  at(400);
  audio.pause(1);
  EXPECT_TRUE(audio.isPaused(1));
  at(5000);
  EXPECT_TRUE(audio.isActive(1));
  audio.resume(1);
  EXPECT_FALSE(audio.isPaused(1));
  // 400 of the 1000 ms had run before the pause, so 600 remain from the resume at 5000 and the end
  // falls at 5600.
  at(5599);
  EXPECT_TRUE(audio.isActive(1));
  at(5600);
  EXPECT_FALSE(audio.isActive(1));
  EXPECT_EQ(device.calls, (std::vector<std::string>{"play 1 2 0", "pause 1", "resume 1"}));
}

TEST_F(AudioTest, PausingAnIdleOrUnknownChannelIsRecordedAndGoesNoFurther) {
  audio.pause(1);
  audio.resume(1);
  audio.pause(0);  // to some devices 0 means every channel
  audio.resume(Audio::channelCount + 1);
  audio.play(click, {.channel = 3});
  audio.resume(3);  // playing, not paused
  std::vector<std::string> ops;
  for (const auto& op : audio.log()) ops.push_back(op.op + " " + std::to_string(op.channel));
  // The log keeps the channel number as asked for, valid or not, while the loads carry channel 0.
  EXPECT_EQ(ops, (std::vector<std::string>{"loadSound 0", "loadStream 0", "pause 1", "resume 1", "pause 0", "resume 33",
                                           "play 3", "resume 3"}));
  EXPECT_EQ(device.calls, std::vector<std::string>{"play 3 1 0"});
  EXPECT_FALSE(audio.isActive(0));
  EXPECT_FALSE(audio.isPaused(1));
}

TEST_F(AudioTest, ObserversSeeEveryOperation) {
  std::vector<std::string> seen;
  const Connection observing = audio.observe([&](const AudioOp& op) { seen.push_back(op.op); });
  audio.play(click);
  audio.pause(2);
  audio.resume(2);
  audio.loadSound("other.wav");
  EXPECT_EQ(seen, (std::vector<std::string>{"play", "pause", "resume", "loadSound"}));
}

}  // namespace
}  // namespace platform
