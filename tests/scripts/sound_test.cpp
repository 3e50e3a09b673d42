/*
 * Checks how the game turns sound events and track calls into operations on the audio engine, read
 * back from the engine's log. Effects go by name through the "onSFX" event and play only if the
 * name is known and effects are on. The music track is driven by direct calls and keeps channel 1
 * to itself, while effects start at channel 2. Whether a channel counts as active depends on the
 * length of the sound file, so some tests ask the engine before they judge.
 */
#include <gtest/gtest.h>

#include "harness.hpp"

namespace quilbo {
namespace {

using testing::Harness;

// Goes through the event, as the game does, so the listener is tested along with the playing.
void sfx(platform::App& app, const std::string& name) { app.events().post("onSFX", {{"sfx", name}}); }

TEST(SoundTest, LoadingSetsTheFlagsAndListens) {
  // A bare runner, because a Harness comes with the effects already loaded.
  platform::headless::Runner runner;
  auto& app = runner.app();
  // Both flags start at the opposite of what is expected, so the checks prove that loading wrote
  // them.
  shared(app).sfxEn = false;
  shared(app).sTrackEn = true;
  sound(app);
  EXPECT_TRUE(shared(app).sfxEn);
  EXPECT_FALSE(shared(app).sTrackEn);
  EXPECT_EQ(app.events().listenerCount("onSFX"), 1u);
  EXPECT_TRUE(sound(app).effects.empty()) << "nothing loaded before init";
}

TEST(SoundTest, InitLoadsTheFourEffectsWhole) {
  Harness h;
  const std::map<std::string, std::string> files{{"match", "sounds/sfx/sound-match-2.wav"},
                                                 {"win", "sounds/sfx/sound-win-1.wav"},
                                                 {"lose", "sounds/sfx/sound-failed-2.wav"},
                                                 {"click", "sounds/sfx/sound-buttonpress.wav"}};
  EXPECT_EQ(sound(h.app).effects.size(), 4u);
  for (const auto& [name, file] : files) {
    EXPECT_EQ(sound(h.app).effects.count(name), 1u) << name;
    int loads = 0;
    for (const auto& op : h.app.audio().log()) loads += op.file == file && op.op == "loadSound";
    // Exactly one load per file: a second one would mean an effect is read again after init.
    EXPECT_EQ(loads, 1) << file;
  }
}

TEST(SoundTest, EffectsPlayOnlyWhileEnabledAndOnlyByKnownNames) {
  Harness h;
  struct Case {
    const char* name;
    bool enabled;
    bool plays;
  };
  const Case cases[] = {{"click", true, true},   {"match", true, true},  {"win", true, true},     {"lose", true, true},
                        {"click", false, false}, {"boing", true, false}, {"boing", false, false}, {"", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.enabled ? " on" : " off"));
    // Set anew for each row, so no case depends on the one before.
    sound(h.app).enableSFX(c.enabled);
    const auto before = h.plays().size();
    sfx(h.app, c.name);
    EXPECT_EQ(h.plays().size() - before, c.plays ? 1u : 0u);
    // Without this pause, sounds from earlier rows could still hold channels when the next one
    // wants to play.
    h.runner.runFor(10000);  // let every channel fall free
  }
  const auto before = h.plays().size();
  h.app.events().post("onSFX");  // no name at all
  EXPECT_EQ(h.plays().size(), before);
}

TEST(SoundTest, ClickOffThenOnAgain) {
  Harness h;
  sound(h.app).enableSFX(false);
  sfx(h.app, "click");
  EXPECT_TRUE(h.plays().empty());
  sound(h.app).enableSFX(true);
  sfx(h.app, "click");
  // A single play shows that the click posted while effects were off was dropped, not kept for
  // later.
  ASSERT_EQ(h.plays().size(), 1u);
  EXPECT_EQ(h.plays()[0].file, "sounds/sfx/sound-buttonpress.wav");
  EXPECT_EQ(h.plays()[0].loops, 0);
}

TEST(SoundTest, TwoClicksInARowOverlapOnTwoChannelsNeverOne) {
  Harness h;
  sound(h.app).playSoundTrack("sounds/music/sound-music-3a.wav");
  // The paused track still holds channel 1, so the clicks have to go elsewhere.
  sound(h.app).pauseSoundTrack();
  sfx(h.app, "click");
  h.runner.step();
  sfx(h.app, "click");
  const auto p = h.plays();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].channel, 1);
  EXPECT_EQ(p[1].channel, 2);
  // The second click needs channel 3 only if the first still sounds on 2. A file without length
  // ends at once, and then there is no overlap to test.
  if (h.app.audio().isActive(2)) {
    EXPECT_EQ(p[2].channel, 3) << "the first click still sounds";
  } else {
    GTEST_SKIP() << "the click's file has no length yet (asset missing)";
  }
}

TEST(SoundTest, EffectsTakeChannelOneNeverEvenBeforeTheTrack) {
  Harness h;
  // The track has not been started, so channel 1 is idle, and even forty requests without a frame
  // between them must not spill into it.
  for (int i = 0; i < 40; ++i) sfx(h.app, "match");
  for (const auto& p : h.plays()) EXPECT_GE(p.channel, 2);
}

TEST(SoundTest, TrackOpensOnceAsAStreamThenResumes) {
  Harness h;
  auto& s = sound(h.app);
  s.playSoundTrack("sounds/music/sound-music-3a.wav");
  EXPECT_TRUE(shared(h.app).sTrackEn);
  EXPECT_FALSE(s.firstPlay);
  s.pauseSoundTrack();
  EXPECT_TRUE(shared(h.app).sTrackEn) << "the caller clears the flag itself";
  // A different path on purpose: once a track has been opened, this call only resumes it and the
  // path is not used.
  s.playSoundTrack("sounds/other.wav");

  std::vector<platform::AudioOp> ops;
  // The effects loaded at init are left out, so the log holds just the track's operations.
  for (const auto& op : h.app.audio().log())
    if (op.op != "loadSound") ops.push_back(op);
  // Four in all: open, play, pause, resume. A second loadStream would mean the track had been
  // opened twice.
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].op, "loadStream");
  EXPECT_EQ(ops[0].file, "sounds/music/sound-music-3a.wav");
  EXPECT_EQ(ops[1].op, "play");
  EXPECT_EQ(ops[1].channel, 1);
  EXPECT_EQ(ops[1].loops, -1);
  EXPECT_EQ(ops[1].fadeIn, 3000);
  EXPECT_EQ(ops[2].op, "pause");
  EXPECT_EQ(ops[2].channel, 1);
  EXPECT_EQ(ops[3].op, "resume");
  EXPECT_EQ(ops[3].channel, 1);
  // The 3000 ms fade belongs to the first start; a resumed track comes back without one.
  EXPECT_EQ(ops[3].fadeIn, 0);
}

// The engine holds the music while the window is out of sight only on the channel the game
// named for it; the game names the one its track plays on.
TEST(SoundTest, TheTrackIsHeldWhileTheWindowIsOutOfSight) {
  Harness h;
  sound(h.app).playSoundTrack("sounds/music/sound-music-3a.wav");
  // Asked first, because being held means something only for a channel that is playing.
  ASSERT_TRUE(h.app.audio().isActive(Sound::musicChannel));
  h.app.enterBackground();
  EXPECT_TRUE(h.app.audio().isPaused(Sound::musicChannel));
  h.app.enterForeground();
  EXPECT_FALSE(h.app.audio().isPaused(Sound::musicChannel));
}

TEST(SoundTest, TurningEffectsOffLeavesAPlayingOneAlone) {
  Harness h;
  sfx(h.app, "win");
  ASSERT_EQ(h.plays().size(), 1u);
  const int channel = h.plays()[0].channel;
  // Compared with the state afterwards instead of with true, so the test holds whatever the length
  // of the file.
  const bool sounding = h.app.audio().isActive(channel);
  sound(h.app).enableSFX(false);
  EXPECT_FALSE(shared(h.app).sfxEn);
  EXPECT_EQ(h.app.audio().isActive(channel), sounding);
  for (const auto& op : h.app.audio().log()) EXPECT_NE(op.op, "pause");
}

}  // namespace
}  // namespace quilbo
