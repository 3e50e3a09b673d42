/*
 * Checks the two texts over the board, matches found and time left, and the countdown behind the
 * second. The tests move the headless clock and post "onScore" themselves, then read the texts and
 * count the "onGameOver" events that the countdown posts at zero. A full destroy() removes
 * everything, while destroy(true) stops the clock and leaves the texts and the score working.
 */
#include <gtest/gtest.h>

#include "harness.hpp"

namespace quilbo {
namespace {

using testing::Harness;
using testing::screen;

// The order of the members matters: the layers and the hud are references into the application
// that h builds first.
struct HudsTest : ::testing::Test {
  Harness h;
  LayerGroup& layers = h.app.stage().add<LayerGroup>();
  Huds& hud = huds(h.app);
};

TEST(HudsPlacementTest, TextsSitByTheEdgesAndBelowTheTop) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    // left is where the time text starts and right is where the matches text ends.
    double y, left, right;
  };
  // y is the lower of two places: 32 less half the top and bottom insets, or 32 below the notch.
  // With a height of 1300 the visible top is (1024 - 1300) / 2 = -138. Insets 44 and 34 give 32 -
  // 39 = -7 against -138 + 44 + 32 = -62, so -7; insets 90 and 52 give -39 against -16, so -16.
  // Sideways, a width of 768 adds 84 at each end: -84 + 20 = -64.
  const Case cases[] = {
      {"600 by 1024", screen(600, 1024), 32, 20, 580},
      // Raised by half the insets it would stand in the notch: it stands 32 below it instead.
      {"600 by 1024 with insets", screen(600, 1024, {44, 0, 34, 0}), 76, 20, 580},
      {"taller, letterboxed", screen(600, 1300), 32, 20, 580},
      {"wider, letterboxed", screen(768, 1024), 32, -64, 664},
      // The margin above takes the notch: raised by half the insets, still below the notch.
      {"taller with insets", screen(600, 1300, {44, 0, 34, 0}), -7, 20, 580},
      {"taller with a deep notch", screen(600, 1300, {90, 0, 52, 0}), -138 + 90 + 32, 20, 580},
      {"insets at the sides", screen(600, 1024, {44, 30, 34, 40}), 76, 50, 540},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(c.profile);
    auto& layers = h.app.stage().add<LayerGroup>();
    huds(h.app).create(layers, 60);
    const auto& m = *huds(h.app).matchesText;
    const auto& t = *huds(h.app).timeLeftText;
    EXPECT_EQ(m.parent(), layers.overlay);
    EXPECT_EQ(t.parent(), layers.overlay);
    EXPECT_DOUBLE_EQ(m.y, c.y);
    EXPECT_DOUBLE_EQ(t.y, c.y);
    EXPECT_EQ(m.align, platform::TextAlign::right);
    EXPECT_EQ(t.align, platform::TextAlign::left);
    // Measured on the drawn bounds, so the margin holds whatever the width of the text.
    EXPECT_DOUBLE_EQ(m.contentBounds().xMax, c.right);
    EXPECT_DOUBLE_EQ(t.contentBounds().xMin, c.left);
    for (const auto* text : {&m, &t}) {
      EXPECT_EQ(text->font, "DroidSans-Bold.ttf");
      EXPECT_EQ(text->size, 40);
      EXPECT_EQ(text->color, (platform::Color{0, 0, 0}));
      EXPECT_EQ(text->alpha, 1);
    }
  }
}

TEST_F(HudsTest, CountsDownByAChainOfOneShotTicks) {
  int overAt = -1;
  std::string shownThen;
  // Copies the text during the event, which shows that 0 was written before the game was declared
  // over. Declared after the variables it writes to, so it is destroyed before them.
  const platform::Connection listening = h.app.events().listen("onGameOver", [&](const platform::Event&) {
    overAt = static_cast<int>(h.app.now());
    shownThen = hud.timeLeftText->text;
  });
  hud.create(layers, 120);
  EXPECT_EQ(hud.matchesText->text, "Matches: 0");
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 120");
  EXPECT_EQ(h.app.timers().pendingCount(), 1u);
  h.runner.runFor(1000);
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 119");
  EXPECT_EQ(h.app.timers().pendingCount(), 1u) << "one tick armed at a time";
  EXPECT_TRUE(hud.lastTimer.pending()) << "the next tick, not the one that fired";
  // 119 seconds have now passed in all, so the next tick is the last.
  h.runner.runFor(118000);
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 1");
  EXPECT_EQ(overAt, -1);
  h.runner.runFor(1000);
  EXPECT_EQ(shownThen, "Time Left: 0");
  EXPECT_EQ(overAt, 120000);
  EXPECT_EQ(h.app.timers().pendingCount(), 0u);
  h.runner.runFor(5000);
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 0");
  EXPECT_EQ(h.count("onGameOver"), 1);
}

TEST_F(HudsTest, StopInTheLastSecondPostsNothing) {
  hud.create(layers, 3);
  // Two ticks have fired, leaving 1; the third, due at 3000, must never come.
  h.runner.runFor(2500);
  hud.destroy(true);
  h.runner.runFor(5000);
  EXPECT_EQ(h.count("onGameOver"), 0);
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 1");
  EXPECT_TRUE(hud.matchesText) << "both texts stay";
}

TEST_F(HudsTest, StoppingTwiceOrAfterTheEndDoesNothingMore) {
  hud.create(layers, 2);
  h.runner.runFor(2000);
  EXPECT_EQ(h.count("onGameOver"), 1);
  hud.destroy(true);
  hud.destroy(true);
  h.runner.runFor(3000);
  EXPECT_EQ(h.count("onGameOver"), 1);
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 0");
}

// A stop ends the countdown alone: the score listener stays connected.
TEST_F(HudsTest, CountsMatchesAfterAStop) {
  hud.create(layers, 30);
  for (int i = 0; i < 3; ++i) h.app.events().post("onScore");
  EXPECT_EQ(hud.matchesText->text, "Matches: 3");
  hud.destroy(true);
  h.app.events().post("onScore");
  EXPECT_EQ(hud.matchesText->text, "Matches: 4");
  EXPECT_EQ(hud.currentScore, 4);
}

TEST_F(HudsTest, CompleteDestroyRemovesEverythingAndStops) {
  hud.create(layers, 2);
  hud.destroy();
  EXPECT_FALSE(hud.matchesText);
  EXPECT_FALSE(hud.timeLeftText);
  EXPECT_EQ(layers.overlay->numChildren(), 0u);
  EXPECT_EQ(h.app.events().listenerCount("onScore"), 0u);
  h.app.events().post("onScore");
  // Runs past the 2 seconds of the countdown, so a tick left armed would show as a game over.
  h.runner.runFor(3000);
  EXPECT_EQ(h.count("onGameOver"), 0);
}

TEST_F(HudsTest, ANewCountdownStartsFresh) {
  hud.create(layers, 10);
  h.app.events().post("onScore");
  h.runner.runFor(3000);
  hud.destroy();
  auto& second = h.app.stage().add<LayerGroup>();
  hud.create(second, 5);
  EXPECT_EQ(hud.matchesText->text, "Matches: 0");
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 5");
  h.app.events().post("onScore");
  EXPECT_EQ(hud.matchesText->text, "Matches: 1") << "one listener, not two";
}

// The second create has to drop the first one's texts, timer and listener by itself.
TEST_F(HudsTest, ASecondCreateWithoutDestroyReplacesTheFirst) {
  hud.create(layers, 10);
  h.runner.runFor(500);
  auto& second = h.app.stage().add<LayerGroup>();
  hud.create(second, 5);
  EXPECT_EQ(layers.overlay->numChildren(), 0u) << "the first texts are gone";
  EXPECT_EQ(h.app.timers().pendingCount(), 1u);
  EXPECT_EQ(h.app.events().listenerCount("onScore"), 1u);
  // Covers 500 to 1500 ms. The first countdown's tick was due at 1000 and would take off a second
  // too many if it were still armed.
  h.runner.runFor(1000);
  EXPECT_EQ(hud.timeLeftText->text, "Time Left: 4") << "one tick a second, not two";
  // Reaches 11500 ms, beyond both the second countdown's end at 5500 and the first one's at 10000,
  // so a survivor would post a second game over.
  h.runner.runFor(10000);
  EXPECT_EQ(h.count("onGameOver"), 1);
}

}  // namespace
}  // namespace quilbo
