/*
 * Drives the headless engine frame by frame and checks what can be observed from outside: the
 * clock, input delivery, the after-frame hook and sound playback. Time moves only when a test
 * steps the runner, thirty frames to the second, so expected frame numbers and times are exact.
 * The WAV part builds small files in memory, writes them to the test folder and reads their
 * lengths back. Those lengths then decide how many frames a channel stays busy in the audio tests.
 */
#include "platform/headless/headless.hpp"
#include "platform/wav.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fixture.hpp"

namespace platform {
namespace {

using test::EngineTest;

TEST_F(EngineTest, StartUpRunsAtTimeZeroAndFrameNAtNThirtiethsOfASecond) {
  EXPECT_EQ(app.frameNumber(), 0);
  EXPECT_EQ(app.now(), 0);
  runner.step();
  EXPECT_EQ(app.frameNumber(), 1);
  EXPECT_EQ(app.now(), 1000.0 / 30);
  // Frame 15 is at 15 * 1000 / 30 = 500 ms.
  runner.step(14);
  EXPECT_EQ(app.now(), 500);
}

TEST_F(EngineTest, TenThousandFramesDoNotDrift) {
  std::vector<int> frames;
  app.timers().performDetached(
      1000, [&] { frames.push_back(app.frameNumber()); }, 0);
  runner.step(10000);
  EXPECT_EQ(app.frameNumber(), 10000);
  // Compared exactly on purpose: a clock that added 33.33 ms per frame would gather rounding error
  // over so many frames.
  EXPECT_EQ(app.now(), 10000 * 1000.0 / 30);
  // 10000 frames last 333333.3 ms, which holds 333 whole seconds. The timer fires each 30 frames,
  // so the last time is frame 333 * 30 = 9990.
  ASSERT_EQ(frames.size(), 333U);
  EXPECT_EQ(frames.front(), 30);
  EXPECT_EQ(frames.back(), 9990);
}

TEST_F(EngineTest, RunForRunsWholeFramesUntilTheTimeHasPassed) {
  struct Case {
    double ms;
    int frames;
  };
  // A started frame counts whole: 100 ms is exactly three frames, 101 ms needs a fourth. The cases
  // follow each other on one engine, so they begin at different frames and rounding there must not
  // add an extra one.
  const Case cases[] = {{0, 0}, {1, 1}, {1000.0 / 30, 1}, {100, 3}, {101, 4}, {500, 15}, {1500, 45}};
  for (const auto& c : cases) {
    const int before = app.frameNumber();
    runner.runFor(c.ms);
    EXPECT_EQ(app.frameNumber() - before, c.frames) << c.ms << " ms";
  }
}

TEST_F(EngineTest, RunUntilStopsWhenTheConditionHoldsOrTheFramesRunOut) {
  bool fired = false;
  app.timers().performDetached(200, [&] { fired = true; });
  // 200 ms is reached at frame 6, and the run stops there.
  EXPECT_TRUE(runner.runUntil([&] { return fired; }));
  EXPECT_EQ(app.frameNumber(), 6);
  // The second argument caps the run at ten frames, so it gives up at 6 + 10 = 16.
  EXPECT_FALSE(runner.runUntil([] { return false; }, 10));
  EXPECT_EQ(app.frameNumber(), 16);
}

TEST_F(EngineTest, InputIsDeliveredInTheNextFrameWithItsTime) {
  auto& button = app.stage().add<Rect>(100, 100);
  button.x = 300;
  button.y = 512;
  std::vector<std::string> touches;
  button.touchHandler = [&](TouchEvent& e) {
    touches.push_back(std::string(toString(e.phase)) + " " + std::to_string(app.frameNumber()) + " " +
                      std::to_string(e.id));
    // The event carries the time of the frame that delivers it, not of the call that queued it.
    EXPECT_EQ(e.time, app.now());
    return true;
  };
  std::vector<std::string> keys;
  // The connection owns the listener, so it has to be kept in a variable for as long as keys
  // should arrive.
  const Connection listening = app.keys().listen([&](const KeyEvent& e) {
    keys.push_back(e.keyName + " " + toString(e.phase));
    return true;
  });
  runner.step(2);
  // Queues both began and ended under touch id 3. Two frames have run, so they arrive in frame 3
  // and are written down as "began 3 3" and "ended 3 3".
  runner.tap(300, 512, 3);
  runner.key("volumeup", KeyPhase::down);
  runner.touch(TouchPhase::began, 0, 0);  // over nothing
  EXPECT_TRUE(touches.empty());
  EXPECT_TRUE(keys.empty());
  runner.step();
  EXPECT_EQ(touches, (std::vector<std::string>{"began 3 3", "ended 3 3"}));
  EXPECT_EQ(keys, std::vector<std::string>{"volumeup down"});
}

TEST_F(EngineTest, TheAfterFrameHookSeesEveryFrame) {
  std::vector<int> frames;
  runner.setAfterFrame([&](App& a) { frames.push_back(a.frameNumber()); });
  runner.step(3);
  EXPECT_EQ(frames, (std::vector<int>{1, 2, 3}));
}

// A PCM WAV file, built chunk by chunk so each test can break one part of it.
struct Wav {
  std::uint16_t format = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 8000;
  std::uint16_t bits = 16;
  // One channel of 16 bits at 8000 Hz takes 16000 bytes a second, so 1600 bytes last 100 ms.
  std::uint32_t dataBytes = 1600;  // 100 ms
  std::uint32_t declaredData = 0;  // 0: as written
  bool fmtChunk = true;
  bool dataFirst = false;
  std::string extraChunk;  // written before "data", with an odd length to test the padding
  std::string magic = "WAVE";

  std::string bytes() const {
    // WAV numbers are little-endian, so the lowest byte goes first whatever the host's own order
    // is.
    auto u32 = [](std::uint32_t v) {
      return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff),
                         static_cast<char>(v >> 16 & 0xff), static_cast<char>(v >> 24 & 0xff)};
    };
    auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; };
    // Bytes for one sample across all channels; times the sample rate it gives the byte rate in
    // the format chunk.
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    std::string fmt = "fmt " + u32(16) + u16(format) + u16(channels) + u32(sampleRate) + u32(sampleRate * align) +
                      u16(align) + u16(bits);
    std::string data = "data" + u32(declaredData ? declaredData : dataBytes) + std::string(dataBytes, '\0');
    std::string extra;
    if (!extraChunk.empty()) {
      // The size field leaves out the padding byte added below. For "abc" it says 3 while 4 bytes
      // follow, and a reader that skips just 3 misses the next chunk.
      extra = "LIST" + u32(static_cast<std::uint32_t>(extraChunk.size())) + extraChunk;
      if (extraChunk.size() % 2) extra += '\0';
    }
    std::string body = magic + (dataFirst ? data : "") + (fmtChunk ? fmt : "") + extra + (dataFirst ? "" : data);
    // The RIFF size counts what follows it, the "WAVE" mark included.
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
  }
};

std::string writeFile(const std::string& name, const std::string& bytes) {
  const std::string path = ::testing::TempDir() + "/" + name;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. A folder within the name must exist already.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(WavLengthTest, ReadsTheLengthOrRefusesWhatItCannotRead) {
  // Starts from the valid default file and applies one change, so a refusal can be traced to that
  // change.
  auto with = [](auto change) {
    Wav w;
    change(w);
    return w.bytes();
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<double> ms;
  };
  // Stereo at 44.1 kHz takes 44100 * 4 bytes a second, so half of that is 500 ms. The 20 bytes of
  // "header only" end right after the size of the format chunk, before its first field.
  const Case cases[] = {
      {"plain mono", Wav{}.bytes(), 100},
      {"stereo 44.1 kHz", with([](Wav& w) {
         w.channels = 2;
         w.sampleRate = 44100;
         w.dataBytes = 44100 * 4 / 2;
       }),
       500},
      {"an odd-sized chunk before the data", with([](Wav& w) { w.extraChunk = "abc"; }), 100},
      {"data longer than the file: what is there", with([](Wav& w) { w.declaredData = 1u << 30; }), 100},
      {"no format chunk", with([](Wav& w) { w.fmtChunk = false; }), std::nullopt},
      {"data before the format", with([](Wav& w) { w.dataFirst = true; }), std::nullopt},
      {"not a WAVE", with([](Wav& w) { w.magic = "AVI "; }), std::nullopt},
      {"zero sample rate", with([](Wav& w) { w.sampleRate = 0; }), std::nullopt},
      {"header only", Wav{}.bytes().substr(0, 20), std::nullopt},
      {"empty file", "", std::nullopt},
      {"text", "not a sound at all, just some words", std::nullopt},
  };
  int i = 0;
  for (const auto& c : cases) {
    const auto path = writeFile("wav" + std::to_string(i++) + ".wav", c.bytes);
    const auto ms = platform::wavLengthMs(path);
    // Has to stop the test on a mismatch, because c.ms is dereferenced below whenever ms has a
    // value.
    ASSERT_EQ(ms.has_value(), c.ms.has_value()) << c.what;
    if (ms) {
      EXPECT_DOUBLE_EQ(*ms, *c.ms) << c.what;
    }
  }
  EXPECT_FALSE(platform::wavLengthMs(::testing::TempDir() + "/no-such-file.wav"));
  EXPECT_FALSE(platform::wavLengthMs(::testing::TempDir()));  // a folder
}

// The length comes from the WAV file, or from elsewhere when the files are not at hand (a
// browser's compressed copies); either way the channel is busy exactly that long.
TEST(HeadlessAudioTest, ChannelsStayBusyForTheLengthOfTheSound) {
  const std::string dir = ::testing::TempDir() + "/channels";
  std::filesystem::create_directories(dir);
  writeFile("channels/click.wav", Wav{}.bytes());
  // Stands in for the files: it knows the click, and an empty result makes the other sound count
  // as missing.
  const auto lengths = [](const std::string& file) -> std::optional<double> {
    if (file == "click.wav") return 100;
    return std::nullopt;
  };
  struct Case {
    const char* what;
    std::string assetDir;
    headless::SoundLength soundLength;
    std::vector<std::string> reported;
  };
  // An empty function means the length is read from the file, and then the missing one is
  // reported. With a length function the missing sound gives an empty handle without a report.
  const Case cases[] = {
      {"from the file", dir, {}, {"cannot load sound " + dir + "/missing.wav: no such file"}},
      {"from elsewhere, with no file there", dir + "/not-there", lengths, {}},
      {"from elsewhere, never reading the files", "", lengths, {}},
  };
  for (const Case& c : cases) {
    // Declared before the runner, whose report callback refers to it, so that it is destroyed
    // later.
    std::vector<std::string> reported;
    headless::Options options{.assetDir = c.assetDir,
                              .report = [&](const std::string& m) { reported.push_back(m); },
                              .soundLength = c.soundLength};
    headless::Runner runner(DeviceProfile{}, options);
    Audio& audio = runner.app().audio();
    const SoundHandle click = audio.loadSound("click.wav");
    const SoundHandle missing = audio.loadSound("missing.wav");
    EXPECT_FALSE(missing) << c.what;
    // Playing an empty handle returns 0 and takes no channel: the click still gets channel 2.
    EXPECT_EQ(audio.play(missing), 0) << c.what;
    EXPECT_EQ(audio.play(click), 2) << c.what;
    runner.step(2);  // 66.7 ms
    EXPECT_TRUE(audio.isActive(2)) << c.what;
    EXPECT_EQ(audio.play(click), 3) << c.what << ": the first is still playing";
    // The third frame ends at exactly 100 ms, and the channel must be free then, not one frame
    // later.
    runner.step();  // 100 ms
    EXPECT_FALSE(audio.isActive(2)) << c.what;
    EXPECT_EQ(reported, c.reported) << c.what;
    const auto& ops = runner.backend().recorder().ops();
    // Stops here on a wrong count, since the checks below index into the list.
    ASSERT_EQ(ops.size(), 4U) << c.what;
    EXPECT_EQ(ops[2].op, "play");
    EXPECT_EQ(ops[2].file, "click.wav");
    EXPECT_EQ(ops[2].channel, 2);
  }
}

TEST_F(EngineTest, TheGamesOwnSoundsHaveLengths) {
  const SoundHandle sound = app.audio().loadSound("sounds/animals/1.wav");
  ASSERT_TRUE(sound);
  const int channel = app.audio().play(sound);
  EXPECT_TRUE(app.audio().isActive(channel));
  // 1800 frames. This needs the sound to last less than a minute, and the check before it needs a
  // length above zero.
  runner.runFor(60000);
  EXPECT_FALSE(app.audio().isActive(channel));
}

}  // namespace
}  // namespace platform
