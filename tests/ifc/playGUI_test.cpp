/*
 * Follows the play screen through its life: the board built on entry, the countdown and the advert
 * line, and what is taken down on leaving. The tests get there through Session, then read the
 * running game through game and huds and the order and time of events from the log. They call
 * settle where an effect has to be over and leave it out where the state during the effect is what
 * counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ifc/session.hpp"
#include "scripts/huds.hpp"

namespace quilbo::testing {
namespace {

using ::testing::ElementsAre;

// The log holds this line with "console " in front, which the tests add when they search.
const char* showAdLine = "++++++++++++ scene did Enter SHOW AD +++++++++++++";

TEST(PlayScreen, BuildsTheBoardWithExactlyThePreset) {
  Session s;
  s.toTitle();
  s.play("Hard", "20 Tiles Hard");
  auto& g = game(s.app);
  EXPECT_EQ(g.rows, 5);
  EXPECT_EQ(g.cols, 4);
  EXPECT_EQ(g.duration, 55);
  EXPECT_EQ(s.cards().size(), 20u);
  ASSERT_TRUE(g.boardLayers);
  auto& view = s.app.scenes().find("playGUI")->view();
  EXPECT_EQ(g.boardLayers->parent(), &view);
}

TEST(PlayScreen, WithoutParametersPlaysTheDefaultBoard) {
  Session s;
  s.toTitle();
  // Goes round the menus, which would have passed a preset along.
  s.app.scenes().gotoScene("playGUI", platform::Effect::slideLeft, 500);
  s.settle();
  auto& g = game(s.app);
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.images, "farm");
  // No 12 tile preset lasts 30 seconds (they have 240, 50 and 25), so this can't be a menu's
  // record.
  EXPECT_EQ(g.duration, 30);
  EXPECT_EQ(s.cards().size(), 12u);
  // The effect takes 500 ms, less than the first second of the countdown, so the full time still
  // stands.
  EXPECT_EQ(huds(s.app).remainingTime, 30);
}

TEST(PlayScreen, DrawsTheBackgroundBeneathTheBoard) {
  Session s;
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  auto& view = s.app.scenes().find("playGUI")->view();
  // Two background pieces and the board. The board comes last, at index 2, because later children
  // are drawn over earlier ones.
  ASSERT_EQ(view.numChildren(), 3u);
  expectSkyAndGround(view, "images/back-play.png");
  EXPECT_EQ(&view.child(2), game(s.app).boardLayers.get());
}

TEST(PlayScreen, TheCountdownRunsDuringTheEntryEffect) {
  Session s;
  s.toTitle();
  s.openMenu("Easy");
  s.press("6 Tiles Easy");
  // Without a settle the effect is still under way here, so the timer below was started before
  // didEnter.
  EXPECT_TRUE(s.app.scenes().transitioning());
  EXPECT_TRUE(huds(s.app).lastTimer.pending());
  EXPECT_EQ(s.count("playGUI.didEnter"), 0);
}

TEST(PlayScreen, PrintsItsLineOncePerEntryAfterTheEffectJustBeforeTheAdvert) {
  Session s;
  s.toTitle();
  for (int entry = 1; entry <= 2; ++entry) {
    s.openMenu("Medium");
    const auto from = s.mark();
    s.press("8 Tiles Medium");
    const double requested = s.app.now();
    s.settle();
    // Half a second more, so that a second print after the effect would be counted too.
    s.runner.runFor(500);
    EXPECT_EQ(s.count(std::string("console ") + showAdLine, from), 1);
    const auto line = s.indexOf(std::string("console ") + showAdLine, from);
    // Guards the indexing below in case the line was not found.
    ASSERT_LT(line, s.log.size());
    EXPECT_NEAR(s.log[line].time, requested + 500, 1);
    EXPECT_LT(s.indexOf("playGUI.didEnter", from), line);
    // It must be the very next log entry. The count carries on between entries of one session: 3
    // the first time, 4 the second.
    EXPECT_EQ(s.log[line + 1].text, "console Ad COUNT = " + std::to_string(2 + entry));
    s.press("Menu");
    s.settle();
  }
}

TEST(PlayScreen, TheBoardIsGoneAsTheLeavingEffectStartsAndTheSceneAfterItEnds) {
  Session s;
  s.toTitle();
  s.play("Easy", "12 Tiles Easy");
  auto& view = s.app.scenes().find("playGUI")->view();
  // The time is read before the press, so one frame of 1000 / 30, about 33.3 ms, is added to reach
  // the frame in which the effect starts. The exit is due 500 ms after that.
  const double pressed = s.app.now() + 1000.0 / 30;
  s.press("Menu");
  ASSERT_TRUE(s.app.scenes().transitioning());
  EXPECT_FALSE(game(s.app).boardLayers);
  EXPECT_EQ(view.numChildren(), 2u);  // only the background slides out
  EXPECT_FALSE(huds(s.app).timeLeftText);
  EXPECT_NE(s.app.scenes().find("playGUI"), nullptr);
  s.settle();
  EXPECT_EQ(s.app.scenes().find("playGUI"), nullptr);
  const auto exited = s.indexOf("playGUI.didExit");
  ASSERT_LT(exited, s.log.size());
  EXPECT_NEAR(s.log[exited].time, pressed + 500, 1);
  EXPECT_EQ(s.log[exited + 1].text, "remove playGUI");
  EXPECT_EQ(s.count("playGUI.destroy"), 1);
}

TEST(PlayScreen, TwoGamesInARowShareNothing) {
  Session s;
  s.toTitle();
  s.play("Easy", "8 Tiles Easy");
  auto first = s.cards();
  // A Ref turns false once its card is destroyed, where a plain pointer would dangle. The check
  // after the second start relies on this.
  std::vector<platform::Ref<Card>> old(first.begin(), first.end());
  // One pair matched and a card left face up, with some time gone.
  Card* a = first[0];
  Card* b = nullptr;
  // The partner is the other card with the same num.
  for (Card* c : first)
    if (c != a && c->num == a->num) b = c;
  ASSERT_NE(b, nullptr);
  for (Card* c : {a, b}) {
    const auto p = c->localToContent({0, 0});
    s.runner.tap(p.x, p.y);
  }
  s.runner.runFor(3000);
  ASSERT_EQ(huds(s.app).currentScore, 1);
  // The cards are fetched again, as the first two of the old list to be tapped have been matched
  // by now.
  const auto p = s.cards()[0]->localToContent({0, 0});
  s.tapAt(p.x, p.y);
  s.press("Menu");
  s.settle();

  // The same preset again, so any difference from a fresh board must come from the first game.
  s.play("Easy", "8 Tiles Easy");
  for (const auto& c : old) EXPECT_FALSE(c);
  auto second = s.cards();
  EXPECT_EQ(second.size(), 8u);
  for (Card* c : second) {
    EXPECT_FALSE(c->isFaceUp || c->isFlipping);
    EXPECT_EQ(c->xScale, 1);
    EXPECT_EQ(c->alpha, 1);
  }
  EXPECT_EQ(huds(s.app).currentScore, 0);
  EXPECT_EQ(huds(s.app).matchesText->text, "Matches: 0");
  EXPECT_EQ(huds(s.app).remainingTime, 180);
  EXPECT_EQ(game(s.app).turnedCount, 0);
}

TEST(PlayScreen, APendingWinIsNeverShownAfterLeaving) {
  Session s;
  s.toTitle();
  s.play("Hard", "6 Tiles Hard");
  s.clearBoard();  // the last pair was judged about 100 ms ago
  // The game is over but its win overlay has not come up yet, which is the gap this test leaves
  // in.
  ASSERT_EQ(s.count("event onGameOver"), 1);
  const auto from = s.mark();
  s.press("Menu");
  s.settle();
  // Gives a timer left over from the game three seconds to go off.
  s.runner.runFor(3000);
  EXPECT_EQ(s.count("sfx win", from), 0);
  EXPECT_EQ(s.count("showOverlay won fromTop 500"), 0);
  EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
}

}  // namespace
}  // namespace quilbo::testing
