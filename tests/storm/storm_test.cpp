// Seeded storms of touches, keys, alert answers and adverts on every device, each checked after
// every frame; and the shrinker that makes a failing storm short enough to read.
#include <gtest/gtest.h>

#include "launcher/options.hpp"
#include "storm/storm.hpp"

namespace {

struct Case {
  std::string device;
  unsigned seed;
};

class StormTest : public ::testing::TestWithParam<Case> {};

TEST_P(StormTest, KeepsEveryRule) {
  const Case& c = GetParam();
  const storm::Outcome outcome = storm::run({c.seed, 300, c.device}, QUILBO_ASSET_DIR);
  EXPECT_EQ(outcome.broken, "") << "the script that broke it:\n" << storm::shrink(outcome.script, QUILBO_ASSET_DIR);
  EXPECT_GT(outcome.figures.frames, 0);
}

std::vector<Case> cases() {
  std::vector<Case> out;
  unsigned seed = 1;
  for (const auto& device : launcher::deviceTable())
    for (int i = 0; i < 4; ++i) out.push_back({device.name, seed++});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Seeds, StormTest, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string name = info.param.device + "_" + std::to_string(info.param.seed);
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

// The storms put the touch rule to the test: fingers stay down while the screen changes under them.
TEST(StormTouchTest, FingersAreHeldWhileTheScreenChanges) {
  storm::Figures total;
  for (unsigned seed = 1; seed <= 4; ++seed) total += storm::run({seed, 300, std::nullopt}, QUILBO_ASSET_DIR).figures;
  EXPECT_GT(total.touchesAcross, 0);
}

// A storm replays exactly, and the same script gives the same run.
TEST(StormReplayTest, TheSavedScriptReplaysTheRun) {
  const storm::Outcome live = storm::run({7, 80, std::nullopt}, QUILBO_ASSET_DIR);
  const storm::Outcome again = storm::replay(live.script, QUILBO_ASSET_DIR);
  EXPECT_EQ(again.broken, live.broken);
  EXPECT_EQ(again.figures.frames, live.figures.frames);
  EXPECT_EQ(again.figures.matches, live.figures.matches);
  EXPECT_EQ(again.figures.boards, live.figures.boards);
}

// A script that breaks a rule (it leaves the title screen and never comes back) shrinks to the
// few steps that still break it.
TEST(StormShrinkTest, KeepsOnlyTheStepsThatBreakTheRule) {
  std::string script = "seed 3\nads silent\n";
  for (int i = 0; i < 12; ++i) script += "wait 100\ntap -500 -500\n";
  script += "wait 3000\ntap 300 380\nwait 1000\n";  // into a difficulty menu
  for (int i = 0; i < 12; ++i) script += "frames 2\n";
  const storm::Outcome whole = storm::replay(script, QUILBO_ASSET_DIR);
  ASSERT_EQ(whole.broken.substr(whole.broken.find(": ") + 2), "the title screen was not reached at the end");
  const std::string shrunk = storm::shrink(script, QUILBO_ASSET_DIR);
  EXPECT_LT(shrunk.size(), script.size() / 3) << shrunk;
  EXPECT_NE(storm::replay(shrunk, QUILBO_ASSET_DIR).broken, "");
  EXPECT_NE(shrunk.find("seed 3\nads silent\n"), std::string::npos) << "the header stays";
}

}  // namespace
