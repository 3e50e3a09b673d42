#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "assets/sound_measure.hpp"
#include "assets/wav.hpp"

namespace quilbo::assets {
namespace {

std::string asset(const std::string& name) { return std::string(QUILBO_ASSET_DIR) + "/" + name; }

struct Sound {
  std::string path;
  double minSeconds;
  double maxSeconds;
};

std::vector<Sound> animals() {
  std::vector<Sound> all;
  for (int n = 1; n <= 10; ++n) all.push_back({"sounds/animals/" + std::to_string(n) + ".wav", 0.3, 2.6});
  return all;
}

std::vector<Sound> effects() {
  return {{"sounds/sfx/sound-buttonpress.wav", 0.03, 0.3},
          {"sounds/sfx/sound-match-2.wav", 0.3, 2.0},
          {"sounds/sfx/sound-win-1.wav", 0.8, 4.0},
          {"sounds/sfx/sound-failed-2.wav", 0.5, 3.0}};
}

const Sound kMusic{"sounds/music/sound-music-3a.wav", 30.0, 120.0};

std::vector<Sound> everySound() {
  std::vector<Sound> all = animals();
  for (const Sound& s : effects()) all.push_back(s);
  all.push_back(kMusic);
  return all;
}

Wav load(const std::string& path) {
  WavResult r = readWav(asset(path));
  EXPECT_TRUE(r.ok()) << r.error;
  return std::move(r.wav);
}

class EverySound : public testing::TestWithParam<Sound> {};

TEST_P(EverySound, IsMono16BitPcmOfTheRightLengthAndNeverClips) {
  const WavResult r = readWav(asset(GetParam().path));
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.wav.channels, 1);
  EXPECT_EQ(r.wav.bitsPerSample, 16);
  EXPECT_TRUE(r.wav.sampleRate == 44100 || r.wav.sampleRate == 22050) << r.wav.sampleRate;
  EXPECT_GE(r.wav.seconds(), GetParam().minSeconds);
  EXPECT_LE(r.wav.seconds(), GetParam().maxSeconds);
  EXPECT_LT(peakDb(r.wav.samples), -0.5);
}

INSTANTIATE_TEST_SUITE_P(Sounds, EverySound, testing::ValuesIn(everySound()),
                         [](const testing::TestParamInfo<Sound>& tp) {
                           std::string name;
                           for (char ch : tp.param.path.substr(7, tp.param.path.size() - 11))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// A sound that starts or stops mid-wave clicks.
TEST(Sounds, CallsAndEffectsStartAndEndAtRest) {
  std::vector<Sound> all = animals();
  for (const Sound& s : effects()) all.push_back(s);
  for (const Sound& s : all) {
    const Wav w = load(s.path);
    ASSERT_FALSE(w.samples.empty()) << s.path;
    EXPECT_LE(std::abs(int(w.samples.front())), 328) << s.path;
    EXPECT_LE(std::abs(int(w.samples.back())), 328) << s.path;
  }
}

double level(const Sound& s) {
  const Wav w = load(s.path);
  return activeLevelDb(w.samples, w.sampleRate);
}

TEST(Sounds, NoAnimalIsMuchLouderThanAnother) {
  std::vector<double> levels;
  for (const Sound& s : animals()) levels.push_back(level(s));
  const auto [lo, hi] = std::minmax_element(levels.begin(), levels.end());
  EXPECT_LE(*hi - *lo, 3.0) << "quietest " << *lo << " dB, loudest " << *hi << " dB";
}

TEST(Sounds, EffectsSitAtTheAnimalsLoudnessAndTheMusicBeneath) {
  double animalSum = 0;
  for (const Sound& s : animals()) animalSum += level(s);
  const double animal = animalSum / 10;
  double quietest = animal;
  for (const Sound& s : effects()) {
    const double l = level(s);
    EXPECT_NEAR(l, animal, 4.0) << s.path;
    quietest = std::min(quietest, l);
  }
  EXPECT_LE(level(kMusic), quietest - 6.0);
}

// The game's mixer adds its channels up as they are. A match starts its call and
// the chime in the same frame; the fanfare comes 1.5 s after the last match,
// while that call may still sound; a click can fall at any moment.
constexpr double kHeadroomDb = -3.0;

Wav sfx(const std::string& name) { return load("sounds/sfx/" + name + ".wav"); }

TEST(SoundsTogether, AMatchAndTheFanfareAfterItLeaveHeadroom) {
  const Wav chime = sfx("sound-match-2");
  const Wav fanfare = sfx("sound-win-1");
  const size_t fanfareStart = size_t(fanfare.sampleRate) * 3 / 2;
  for (const Sound& s : animals()) {
    const Wav call = load(s.path);
    const struct {
      const char* what;
      std::vector<int> mixed;
    } cases[] = {
        {"with the chime", mix({{call.samples}, {chime.samples}})},
        {"with the chime and the fanfare", mix({{call.samples}, {chime.samples}, {fanfare.samples, fanfareStart}})},
    };
    for (const auto& c : cases) {
      const MixPeak m = mixPeak(c.mixed);
      EXPECT_LT(m.peakDb, kHeadroomDb) << s.path << " " << c.what;
      EXPECT_EQ(m.clipped, 0) << s.path << " " << c.what;
    }
  }
}

TEST(SoundsTogether, AClickAnywhereOnAnEffectLeavesHeadroom) {
  const Wav click = sfx("sound-buttonpress");
  for (const char* effect : {"sound-win-1", "sound-failed-2", "sound-match-2"}) {
    const MixPeak m = worstOverlay(sfx(effect).samples, click.samples);
    EXPECT_LT(m.peakDb, kHeadroomDb) << effect;
    EXPECT_EQ(m.clipped, 0) << effect;
  }
}

// The headroom is there for a third sound: a click or the music on top of a
// match cannot reach full scale, however their peaks line up.
TEST(SoundsTogether, AClickOrTheMusicOnTopOfAMatchNeverClips) {
  const Wav chime = sfx("sound-match-2");
  auto linear = [](double db) { return std::pow(10.0, db / 20); };
  for (const char* third : {"sounds/sfx/sound-buttonpress.wav", kMusic.path.c_str()}) {
    const double thirdPeak = linear(peakDb(load(third).samples));
    for (const Sound& s : animals()) {
      const double matchPeak = linear(mixPeak(mix({{load(s.path).samples}, {chime.samples}})).peakDb);
      EXPECT_LT(matchPeak + thirdPeak, 1.0) << s.path << " with " << third;
    }
  }
}

// The fanfare crowns the game: it must not sound smaller than the matches
// before it, each a call and the chime together.
TEST(Sounds, TheFanfareIsAboutAsLoudAsAMatch) {
  const Wav chime = sfx("sound-match-2");
  double sum = 0;
  for (const Sound& s : animals()) sum += loudnessDb(mix({{load(s.path).samples}, {chime.samples}}), chime.sampleRate);
  const double match = sum / 10;
  const Wav fanfare = sfx("sound-win-1");
  EXPECT_NEAR(loudnessDb(mix({{fanfare.samples}}), fanfare.sampleRate), match, 2.0);
}

TEST(Sounds, TheMusicLoopsWithoutASeam) {
  const Wav w = load(kMusic.path);
  ASSERT_GT(w.samples.size(), size_t(w.sampleRate));
  EXPECT_LT(seamJumpRatio(w.samples, w.sampleRate), 3.0);
  // No fade-out into the seam and no fade-in after it: both ends stay near the loop's own level.
  const size_t tenth = size_t(w.sampleRate / 10);
  const double whole = rms(w.samples);
  EXPECT_GT(20 * std::log10(rms(std::span(w.samples).first(tenth)) / whole), -15.0);
  EXPECT_GT(20 * std::log10(rms(std::span(w.samples).last(tenth)) / whole), -15.0);
}

// The seam measure itself, on loops whose seams are known.
std::vector<int16_t> sineLoop(double cycles, size_t length) {
  std::vector<int16_t> s(length);
  for (size_t i = 0; i < length; ++i)
    s[i] = int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * cycles * double(i) / double(length))));
  return s;
}

TEST(SeamMeasure, TellsAWholeNumberOfCyclesFromACutMidWave) {
  EXPECT_LT(seamJumpRatio(sineLoop(441, 22050), 22050), 2.0);
  EXPECT_GT(seamJumpRatio(sineLoop(441.25, 22050), 22050), 10.0);
}

// The worst overlay against trying every start by hand.
TEST(OverlayMeasure, FindsTheWorstStart) {
  const std::vector<int16_t> longer{0, 9000, -3000, 20000, -25000, 4000, 0};
  const std::vector<int16_t> shorter{-2000, 12000, -9000};
  int worst = 0;
  for (size_t start = 0; start < longer.size(); ++start) {
    std::vector<int16_t> placed(start, 0);
    placed.insert(placed.end(), shorter.begin(), shorter.end());
    for (int v : mix({{longer}, {placed}})) worst = std::max(worst, std::abs(v));
  }
  EXPECT_EQ(worst, 34000);
  const MixPeak m = worstOverlay(longer, shorter);
  EXPECT_NEAR(m.peakDb, 20 * std::log10(34000 / 32768.0), 1e-9);
  EXPECT_EQ(m.clipped, 1);  // 20000 + 12000 still fits; -25000 - 9000 does not
}

// The loudness measure against the meters' reference: a full-scale 1 kHz sine
// reads -3 LUFS; less than 400 ms of it counts as spread over 400 ms.
TEST(LoudnessMeasure, ReadsTheReferenceToneAtEveryRate) {
  const struct {
    int rate;
    double amplitude;
    double seconds;
    double lufs;
  } cases[] = {
      {44100, 1.0, 1.0, -3.01}, {48000, 1.0, 1.0, -3.01}, {22050, 1.0, 1.0, -3.01},
      {44100, 0.5, 1.0, -9.03}, {44100, 1.0, 0.1, -9.03},
  };
  for (const auto& c : cases) {
    std::vector<int> tone(size_t(c.rate * c.seconds));
    for (size_t i = 0; i < tone.size(); ++i)
      tone[i] = int(std::lround(32767 * c.amplitude * std::sin(2 * std::numbers::pi * 1000 * double(i) / c.rate)));
    EXPECT_NEAR(loudnessDb(tone, c.rate), c.lufs, 0.1) << c.rate << " Hz, " << c.amplitude << ", " << c.seconds << " s";
  }
}

}  // namespace
}  // namespace quilbo::assets
