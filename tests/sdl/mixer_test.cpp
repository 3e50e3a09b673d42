#include "platform/sdl/mixer.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using platform::sdl::MixerAudio;

// A folder with a half-second mono 16-bit WAV at 22050 Hz.
class Sounds : public testing::Test {
 protected:
  // The process id in the name keeps test programs running at the same time out of each other's
  // folder. 11025 frames at 22050 per second last 500 ms.
  Sounds() : dir_(std::filesystem::temp_directory_path() / ("quilbo-mixer-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    writeWav("half.wav", 22050, 11025);
  }
  ~Sounds() override { std::filesystem::remove_all(dir_); }

  void writeWav(const std::string& name, std::uint32_t rate, std::uint32_t frames) {
    std::ofstream out(dir_ / name, std::ios::binary);
    // WAV numbers are little-endian and these bytes go out in the machine's own order, so the
    // files come out right on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes: 36 bytes of header remain, plus 2 for
    // each frame, or 22086 for 11025 frames.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>((i % 50) * 200));
  }

  std::string dir() const { return dir_.string(); }
  std::vector<std::string> reports;
  // The function holds `this`, so a MixerAudio given it must not outlive the fixture; the tests
  // keep theirs as locals.
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& m) { reports.push_back(m); };
  }

 private:
  std::filesystem::path dir_;
};

TEST(MixerAudio, GameChannelsMapToMixerChannelsWithinRange) {
  struct Case {
    int music;
    int game;
    std::optional<int> mixer;
  };
  const Case cases[] = {{1, 1, 31},
                        {1, 2, 0},
                        {1, 3, 1},
                        {1, 32, 30},
                        {1, 0, std::nullopt},
                        {1, 33, std::nullopt},
                        {1, -1, std::nullopt},
                        // Music elsewhere: the channels around it close up, and no two share a mixer channel.
                        {5, 5, 31},
                        {5, 4, 3},
                        {5, 6, 4},
                        {32, 32, 31},
                        {32, 31, 30},
                        // No music channel: every game channel is an ordinary one.
                        {0, 1, 0},
                        {0, 32, 31},
                        {0, 0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(MixerAudio::mixerChannel(c.game, c.music), c.mixer) << c.music << " " << c.game;
  EXPECT_EQ(MixerAudio::mixerChannels, 32);
}

TEST_F(Sounds, PlaysWholeSoundsOnMixerChannelsAndTheStreamAsMusic) {
  MixerAudio audio(dir(), sink());
  audio.setMusicChannel(1);
  ASSERT_FALSE(audio.silent());
  std::optional<double> whole = audio.load(1, "half.wav", false);
  std::optional<double> stream = audio.load(2, "half.wav", true);
  ASSERT_TRUE(whole && stream);
  EXPECT_NEAR(*whole, 500, 2);
  EXPECT_NEAR(*stream, 500, 2);

  audio.play(3, 1, 0, 0);
  EXPECT_TRUE(Mix_Playing(1));
  audio.pause(3);
  // SDL_mixer records a pause as SDL's tick count, so one in SDL's first millisecond is lost.
  if (SDL_GetTicks() > 0) {
    EXPECT_TRUE(Mix_Paused(1));
  }
  audio.resume(3);
  EXPECT_FALSE(Mix_Paused(1));

  audio.play(1, 2, -1, 200);
  EXPECT_TRUE(Mix_PlayingMusic());
  audio.pause(1);
  EXPECT_TRUE(Mix_PausedMusic());
  audio.resume(1);
  EXPECT_FALSE(Mix_PausedMusic());
  EXPECT_TRUE(reports.empty());
}

// Loading reads a WAV file's header and opens no device, so start-up waits for neither; what is
// left is done a piece at a time when there is time, or at the latest by the sound's first play.
TEST_F(Sounds, LoadingLeavesTheDeviceAndTheSamplesForLaterButNotPastTheFirstPlay) {
  writeWav("quarter.wav", 22050, 5512);
  struct Case {
    const char* how;
    int preparations;  // pieces done before the plays
  };
  for (const Case& c : {Case{"played at once", 0}, Case{"device opened first", 1}, Case{"all prepared", 5}}) {
    SCOPED_TRACE(c.how);
    reports.clear();
    MixerAudio audio(dir(), sink());
    audio.setMusicChannel(1);
    std::optional<double> whole = audio.load(1, "half.wav", false);
    std::optional<double> stream = audio.load(2, "quarter.wav", true);
    EXPECT_FALSE(audio.load(3, "missing.wav", false));
    // A file that is not there is named as it is loaded, as before.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("missing.wav"), std::string::npos) << reports[0];
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no device asked for yet";
    ASSERT_TRUE(whole && stream);
    EXPECT_DOUBLE_EQ(*whole, 500);
    EXPECT_NEAR(*stream, 250, 0.1);

    std::vector<bool> left(static_cast<std::size_t>(c.preparations));
    for (auto&& one : left) one = audio.prepareNext();
    if (c.preparations == 5) {
      EXPECT_EQ(left, (std::vector<bool>{true, true, false, false, false}));
    }
    audio.play(2, 1, 0, 0);
    EXPECT_TRUE(Mix_Playing(0));
    audio.play(1, 2, 0, 0);
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(reports.size(), 1u);
  }
}

TEST_F(Sounds, ChannelsOutOfRangeAndMissingFilesAreReportedOnceAndPlayNothing) {
  MixerAudio audio(dir(), sink());
  ASSERT_TRUE(audio.load(1, "half.wav", false));
  audio.play(33, 1, 0, 0);
  audio.play(33, 1, 0, 0);
  audio.play(0, 1, 0, 0);
  audio.pause(40);
  audio.play(2, 99, 0, 0);  // never loaded
  EXPECT_FALSE(audio.load(2, "missing.wav", false));
  EXPECT_FALSE(audio.load(3, "missing.wav", true));
  // One message each for channel 33, channel 0 and the missing file, though 33 was played twice
  // and the file asked for twice. Pausing channel 40 and playing the unknown sound 99 add none.
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_NE(reports[0].find("33"), std::string::npos);
  EXPECT_NE(reports[1].find(" 0"), std::string::npos);
  EXPECT_NE(reports[2].find(dir() + "/missing.wav"), std::string::npos);
  // Channel -1 asks SDL_mixer how many channels are playing in all.
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// SDL_mixer plays a WAV cut short without a word; it still plays, and is named once.
TEST_F(Sounds, AWavCutShortIsNamedOnceAndPlaysWhatItHolds) {
  const std::filesystem::path half = std::filesystem::path(dir()) / "half.wav";
  // The header still promises 22050 bytes of samples but 21050 are left: 10525 frames, or about
  // 477 ms.
  std::filesystem::resize_file(half, std::filesystem::file_size(half) - 1000);
  MixerAudio audio(dir(), sink());
  std::optional<double> whole = audio.load(1, "half.wav", false);
  std::optional<double> stream = audio.load(2, "half.wav", true);
  ASSERT_TRUE(whole && stream);
  EXPECT_LT(*whole, 500);
  // Two loads of the same file, whole and as a stream, give one message between them.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(half.string() + ": the file is cut short"), std::string::npos) << reports[0];
}

TEST_F(Sounds, WithoutAnAudioDeviceItIsSilentButKeepsTheLengths) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because setenv() below may invalidate the pointer getenv() returned.
  std::string saved = before ? before : "";
  // SDL knows no driver of this name, so opening the device fails even on a machine that has one.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    MixerAudio audio(dir(), sink());
    EXPECT_FALSE(audio.prepareNext()) << "nothing to prepare without a device";
    EXPECT_TRUE(audio.silent());
    std::optional<double> length = audio.load(1, "half.wav", false);
    ASSERT_TRUE(length);
    // The length comes from the file, so it is exact even though nothing can be played.
    EXPECT_DOUBLE_EQ(*length, 500);
    EXPECT_FALSE(audio.load(2, "missing.wav", true));
    audio.play(1, 1, -1, 100);
    audio.pause(1);
    audio.resume(1);
    // Silent or not, a sound file that is not there is named.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("silent"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("missing.wav"), std::string::npos) << reports[1];
  }
  setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

}  // namespace
