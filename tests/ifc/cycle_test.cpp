#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ifc/session.hpp"
#include "scripts/huds.hpp"
#include "shared.hpp"

namespace quilbo::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// The whole road from launch, with the advert service answering as it does for a player.
TEST(WholeCycle, FromLaunchThroughAWinAndALossAndBack) {
  Session s({.ads = platform::AdMode::automatic});
  auto& scenes = s.app.scenes();
  auto clicks = [&](std::size_t from) { return s.count("sfx click", from); };
  auto onTitle = [&] {
    EXPECT_EQ(scenes.currentScene(), "mainScreen");
    EXPECT_EQ(scenes.currentOverlay(), "mainMenu");
    EXPECT_NE(s.label("Easy"), nullptr);
  };

  EXPECT_EQ(scenes.currentScene(), "splash");
  s.toTitle();
  onTitle();

  // Each difficulty menu, there and back.
  const char* difficulties[] = {"Easy", "Medium", "Hard"};
  for (const char* d : difficulties) {
    SCOPED_TRACE(d);
    const auto from = s.mark();
    s.openMenu(d);
    for (const char* tiles : {"6", "8", "12", "16", "20"})
      EXPECT_NE(s.label(std::string(tiles) + " Tiles " + d), nullptr);
    s.press("Back");
    s.settle();
    onTitle();
    EXPECT_EQ(clicks(from), 2);
  }

  // Options: the music on, the effects off and on again, back.
  auto from = s.mark();
  s.openMenu("Options");
  s.press("Music: Off");
  s.press("SFX: On");
  s.press("SFX: Off");
  s.press("Back");
  s.settle();
  onTitle();
  EXPECT_EQ(clicks(from), 4);
  EXPECT_TRUE(shared(s.app).sTrackEn);
  EXPECT_TRUE(shared(s.app).sfxEn);

  // A won game: the advert comes and is closed with its button, then every pair is found.
  from = s.mark();
  s.play("Easy", "8 Tiles Easy");
  EXPECT_THAT(s.console(from), Contains("Ad COUNT = 3"));
  EXPECT_EQ(s.count("audio pause 1", from), 1);
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown(); }));
  const auto b = s.app.ads().closeButtonBounds();
  s.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  s.runner.step(2);
  EXPECT_FALSE(s.app.ads().shown());
  EXPECT_EQ(s.count("audio resume 1", from), 1);
  s.clearBoard();
  EXPECT_EQ(huds(s.app).currentScore, 4);
  ASSERT_TRUE(s.runner.runUntil([&] { return scenes.currentOverlay() == "won"; }));
  s.settle();
  EXPECT_NE(s.label("You Won!"), nullptr);
  s.press("Menu");
  s.settle();
  onTitle();
  EXPECT_EQ(scenes.find("playGUI"), nullptr);
  EXPECT_EQ(scenes.find("won"), nullptr);
  EXPECT_EQ(s.count("sfx win", from), 1);

  // A lost game: the advert closes by itself, the time runs out.
  from = s.mark();
  s.play("Hard", "6 Tiles Hard");
  EXPECT_THAT(s.console(from), Contains("Ad COUNT = 1"));
  ASSERT_TRUE(s.runner.runUntil([&] { return scenes.currentOverlay() == "lost"; }));
  EXPECT_EQ(huds(s.app).remainingTime, 0);
  EXPECT_EQ(s.count("ad event closed", from), 1);
  s.settle();
  EXPECT_NE(s.label("You Lost!"), nullptr);
  s.press("Menu");
  s.settle();
  onTitle();
  EXPECT_EQ(scenes.find("lost"), nullptr);
  EXPECT_EQ(s.count("sfx lose", from), 1);

  // Two title screens were never made, and nothing was left behind.
  EXPECT_EQ(s.count("mainScreen.create"), 1);
  EXPECT_EQ(s.count("playGUI.create"), 2);
  EXPECT_EQ(s.count("playGUI.destroy"), 2);
  EXPECT_EQ(s.count("ignored", 0), 0);
}

}  // namespace
}  // namespace quilbo::testing
