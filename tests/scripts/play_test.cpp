/*
 * Plays boards of the card game through a headless harness: cards are tapped, frames are stepped,
 * and the outcome is read from the live game and from the harness's records of events, sounds and
 * scene requests. The fixture's helpers pick and turn cards, and the tests follow the chain from
 * turn to judging, score and win or loss. Time is counted in frames, 30 to the second, so 500 ms
 * is 15 frames. A judged match leaves liveCards at once while its cards live on until they have
 * shrunk away, so checks made after that point go through Ref, not a raw Card pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.hpp"

namespace quilbo {
namespace {

using platform::Effect;
using platform::Ref;
using testing::Harness;

constexpr int kTurnFrames = 17;  // a whole turn, two 250 ms halves, and the frame it ends in

struct PlayTest : ::testing::Test {
  // Must stay declared before g, whose initialiser reads h.app.
  Harness h;
  Game& g = game(h.app);

  // Effect none and time 0 put the board up within the call, with no frame stepped. The ASSERT
  // leaves only this helper on failure; the calling test goes on.
  void open(const Preset& p) {
    h.app.scenes().gotoScene("play", Effect::none, 0, {{"board", p}});
    ASSERT_TRUE(g.boardLayers);
  }
  // Needs at least one live card, since front() on an empty list is undefined. The pointers are
  // good only while the cards live.
  std::pair<Card*, Card*> aPair() const {
    Card* a = g.liveCards.front().get();
    return {a, testing::partnerOf(g, a)};
  }
  std::pair<Card*, Card*> aMismatch() const {
    Card* a = g.liveCards.front().get();
    for (const auto& r : g.liveCards)
      if (r->num != a->num) return {a, r.get()};
    // Reached only when the live cards all share one number, as when a single pair is left.
    return {nullptr, nullptr};
  }
  // No frame passes between the taps, so the cards begin turning in the same frame.
  void tapAll(std::initializer_list<Card*> cards) {
    for (Card* c : cards) h.tap(*c->back);
  }
  // Returns with the turns ended and, if they completed a pair, the pair already judged. The 500
  // ms wait that follows judging has only just begun by then.
  void turn(std::initializer_list<Card*> cards) {
    tapAll(cards);
    h.runner.step(kTurnFrames);
  }
  int starCount() const {
    int n = 0;
    if (!g.boardLayers) return 0;
    for (const auto& c : g.boardLayers->content->children()) n += c->name == "starparticle";
    return n;
  }
  std::vector<std::string> traceFrom(std::size_t i) const {
    return {h.trace.begin() + static_cast<std::ptrdiff_t>(i), h.trace.end()};
  }
  // Frame of the nth event called name, or -1 if there were fewer. Sound events are looked up as
  // "onSFX:win" and the like. nth is counted down only on a name match, because && stops before
  // the decrement otherwise.
  int frameOf(const std::string& name, int nth = 1) const {
    for (const auto& p : h.posted)
      if ((p.name == "onSFX" ? "onSFX:" + p.sfx : p.name) == name && --nth == 0) return p.frame;
    return -1;
  }
  // First scene request with this operation and name, or null. The pointer leads into h.sceneOps,
  // so the tests read it before running further frames.
  const platform::SceneOp* request(const std::string& op, const std::string& name) const {
    for (const auto& o : h.sceneOps)
      if (platform::toString(o.op) == op && o.name == name) return &o;
    return nullptr;
  }
  // Ends because each turn takes a matched pair out of liveCards; a pair that stayed there would
  // keep this looping forever.
  void clearBoard() {
    while (!g.liveCards.empty()) {
      auto [a, b] = aPair();
      turn({a, b});
    }
  }
};

TEST_F(PlayTest, AMatchPausesShrinksBurstsSoundsAndScores) {
  open({"farm", 4, 2, 60});
  auto [a, b] = aPair();
  const int num = a->num;
  // Ref turns false when its card is destroyed, which lets the end of the test ask whether the
  // cards are gone.
  Ref<Card> ra = a, rb = b;
  tapAll({a, b});
  ASSERT_TRUE(h.runner.runUntil([&] { return h.count("onScore") == 1; }, 40));
  // Cuts off what was recorded before the first finished turn, such as the clicks of the two taps.
  const auto since = std::find(h.trace.begin(), h.trace.end(), "onFlippedCard") - h.trace.begin();
  EXPECT_EQ(
      traceFrom(static_cast<std::size_t>(since)),
      (std::vector<std::string>{"onFlippedCard", "onFlippedCard", "play:sounds/animals/" + std::to_string(num) + ".wav",
                                "onScore", "onSFX:match", "play:sounds/sfx/sound-match-2.wav"}));
  // Sixteen stars for each of the two cards.
  EXPECT_EQ(starCount(), 32);
  int i = 0;
  for (const auto& c : g.boardLayers->content->children()) {
    if (c->name != "starparticle") continue;
    const Card& from = i++ < 16 ? *a : *b;  // the card turned first, then the second
    EXPECT_EQ(c->x, from.x);
    EXPECT_EQ(c->y, from.y);
  }
  EXPECT_EQ(g.liveCards.size(), 6u);
  EXPECT_EQ(huds(h.app).matchesText->text, "Matches: 1");
  for (const auto& p : h.plays()) {
    if (p.file.rfind("sounds/animals/", 0) == 0) {
      EXPECT_GE(p.channel, 2) << "never the music's channel";
    }
  }

  // Frame 14 after judging is 467 ms, one frame short of the 500 ms wait.
  h.runner.step(14);  // face up for 500 ms
  EXPECT_EQ(ra->alpha, 1);
  EXPECT_EQ(ra->xScale, 1);
  EXPECT_TRUE(ra->image->visible);
  // Frame 19 is about four frames into the shrink, so alpha lies strictly between 0 and 1.
  h.runner.step(5);  // shrinking and fading, linear
  ASSERT_TRUE(ra && rb);
  EXPECT_GT(ra->alpha, 0);
  EXPECT_LT(ra->alpha, 1);
  EXPECT_EQ(ra->xScale, ra->yScale);
  // Scale and alpha run on the same clock: alpha falls from 1 to 0 while scale falls from 1 to
  // 0.05. At alpha 0.5 the scale is 0.525.
  EXPECT_NEAR(ra->xScale, 0.05 + 0.95 * ra->alpha, 1e-9);
  // Frame 23: 15 frames of waiting, then 250 ms of shrinking, which is 7.5 frames and so ends in
  // the eighth.
  h.runner.step(4);  // 250 ms done: gone
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
}

TEST_F(PlayTest, NoAnimalSoundWhileEffectsAreOff) {
  open({"farm", 4, 2, 60});
  sound(h.app).enableSFX(false);
  auto [a, b] = aPair();
  turn({a, b});
  EXPECT_EQ(h.count("onScore"), 1);
  // The event is still posted with effects off; it is the playing that is held back, as the empty
  // list of plays shows.
  EXPECT_EQ(h.count("onSFX:match"), 1);
  EXPECT_TRUE(h.plays().empty());
}

TEST_F(PlayTest, AMismatchTurnsBackSilentlyAfterHalfASecond) {
  open({"farm", 4, 2, 60});
  auto [a, b] = aMismatch();
  tapAll({a, b});
  ASSERT_TRUE(h.runner.runUntil([&] { return h.count("onFlippedCard") == 2; }, 40));
  EXPECT_EQ(h.count("onScore"), 0);
  // The judged pair is let go at once, not after its wait, which frees the game to collect the
  // next pair.
  EXPECT_EQ(g.turnedCount, 0);
  EXPECT_TRUE(g.turnedCards.empty());
  h.tap(*a->back);  // waiting cards are deaf
  h.runner.step(13);
  EXPECT_TRUE(a->isFaceUp && b->isFaceUp);
  EXPECT_EQ(a->xScale, 1);
  // 13 + 3 = 16 frames, one past the 15 of the wait, so both turns back have visibly begun.
  h.runner.step(3);  // 500 ms: both start turning back
  EXPECT_LT(a->xScale, 1);
  EXPECT_LT(b->xScale, 1);
  h.runner.step(kTurnFrames);
  EXPECT_FALSE(a->isFaceUp || b->isFaceUp);
  EXPECT_FALSE(a->image->visible || b->image->visible);
  EXPECT_EQ(h.count("onFlippedCard"), 2) << "silent turns";
  // One click for each of the first two taps; neither the tap on a waiting card nor the turning
  // back adds one.
  EXPECT_EQ(h.count("onSFX:click"), 2);
  EXPECT_EQ(g.liveCards.size(), 8u);
}

TEST_F(PlayTest, ACardTurnedWhileAPairWaitsStartsTheNextPair) {
  open({"farm", 4, 3, 60});
  auto [a, b] = aMismatch();
  turn({a, b});
  // Whichever card this picks, even the partner of a or b, it must be kept as the first of a new
  // pair, because a and b have already been judged.
  Card* c = nullptr;
  for (const auto& r : g.liveCards)
    if (r.get() != a && r.get() != b) c = r.get();
  turn({c});
  EXPECT_EQ(g.turnedCount, 1);
  ASSERT_EQ(g.turnedCards.size(), 1u);
  EXPECT_EQ(g.turnedCards[0].get(), c);
}

TEST_F(PlayTest, ThreeQuickTouchesJudgeTheFirstTwoToFinish) {
  open({"farm", 4, 3, 60});
  std::vector<Card*> three;
  for (const auto& r : g.liveCards) {
    // Takes only numbers not yet chosen, so no two of the three cards can match.
    if (std::none_of(three.begin(), three.end(), [&](Card* x) { return x->num == r->num; })) three.push_back(r.get());
    if (three.size() == 3) break;
  }
  for (Card* c : three) {
    h.tap(*c->back);
    // One frame between touches makes the turns finish in the order of touching, so the third card
    // is the one left over.
    h.runner.step();
  }
  h.runner.step(kTurnFrames);
  EXPECT_EQ(h.count("onFlippedCard"), 3);
  ASSERT_EQ(g.turnedCount, 1);
  EXPECT_EQ(g.turnedCards[0].get(), three[2]);
  EXPECT_TRUE(three[2]->isFaceUp);
  // 35 frames cover what the first two have left: 15 of waiting and 15 of turning back, with some
  // to spare.
  h.runner.step(35);
  EXPECT_FALSE(three[0]->isFaceUp);
  EXPECT_FALSE(three[1]->isFaceUp);
  EXPECT_TRUE(three[2]->isFaceUp) << "waits for the next card";
}

TEST_F(PlayTest, TheLastPairWinsFortyFiveFramesLater) {
  open({"farm", 4, 2, 60});
  while (g.liveCards.size() > 2) {
    auto [a, b] = aPair();
    turn({a, b});
  }
  auto [a, b] = aPair();
  const int num = a->num;
  tapAll({a, b});
  ASSERT_TRUE(h.runner.runUntil([&] { return h.count("onGameOver") == 1; }, 40));
  // Each animal's sound has played only for its own pair, so the first hit for this number belongs
  // to the last pair.
  const auto since = std::find(h.trace.begin(), h.trace.end(), "play:sounds/animals/" + std::to_string(num) + ".wav");
  // onGameOver comes between onScore and the match sound: the end of the game is announced from
  // within the scoring, before the sound is asked for.
  EXPECT_EQ(traceFrom(static_cast<std::size_t>(since - h.trace.begin())),
            (std::vector<std::string>{"play:sounds/animals/" + std::to_string(num) + ".wav", "onScore", "onGameOver",
                                      "onSFX:match", "play:sounds/sfx/sound-match-2.wav"}));
  EXPECT_EQ(huds(h.app).matchesText->text, "Matches: 4");
  const std::string left = huds(h.app).timeLeftText->text;
  const int over = frameOf("onGameOver");
  // Stops one frame short of the 45-frame delay, so the next single step has to bring the win.
  h.runner.step(44);
  EXPECT_EQ(h.count("onSFX:win"), 0);
  EXPECT_EQ(starCount(), 0) << "the bursts are gone before the overlay";
  h.runner.step(1);
  EXPECT_EQ(frameOf("onSFX:win"), over + 45);
  const auto* won = request("showOverlay", "won");
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->effect, Effect::fromTop);
  EXPECT_EQ(won->time, 500);
  EXPECT_EQ(h.trace.back(), "showOverlay:won");
  // Three more seconds would change the text if the countdown were still ticking.
  h.runner.runFor(3000);
  EXPECT_EQ(huds(h.app).timeLeftText->text, left) << "the countdown stopped";
  EXPECT_EQ(h.count("onSFX:lose"), 0);
}

TEST_F(PlayTest, TimeRunningOutLosesAtOnce) {
  open({"farm", 4, 2, 3});
  auto [a, b] = aPair();
  turn({a, b});
  h.runner.runFor(3000);
  const int over = frameOf("onGameOver");
  // 3 s at 30 frames each, counted from the opening of the board; the 17 frames of the turn are
  // part of it.
  EXPECT_EQ(over, 90);
  EXPECT_EQ(frameOf("onSFX:lose"), over);
  const auto* lost = request("showOverlay", "lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->effect, Effect::fromTop);
  EXPECT_EQ(lost->time, 500);
  // Longer than the 45 frames a win waits, so a win queued by mistake would show up here.
  h.runner.step(60);
  EXPECT_EQ(h.count("onSFX:win"), 0);
  EXPECT_EQ(huds(h.app).matchesText->text, "Matches: 1");
}

TEST_F(PlayTest, TheLastPairCompletedAfterTheTimeRanOutIsNotJudged) {
  open({"farm", 3, 2, 2});
  for (int i = 0; i < 2; ++i) {
    auto [a, b] = aPair();
    turn({a, b});
  }
  auto [a, b] = aPair();
  // The two earlier pairs took 34 frames. Tapping at frame 52 starts turns that need 15 more, to
  // about frame 67, while the 2 s run out at frame 60, halfway through them.
  h.runner.runUntil([&] { return h.app.frameNumber() >= 52; });
  tapAll({a, b});
  h.runner.runUntil([&] { return h.count("onGameOver") == 1; });
  EXPECT_EQ(h.app.frameNumber(), 60);
  EXPECT_EQ(h.count("onSFX:lose"), 1);
  EXPECT_NE(request("showOverlay", "lost"), nullptr);
  EXPECT_TRUE(a->isFlipping) << "the turn goes on under the overlay";
  // Runs past the end of the turn and past the delay of a win, so a late judgement would have had
  // time to show.
  h.runner.step(kTurnFrames + 60);
  EXPECT_TRUE(a->isFaceUp && b->isFaceUp) << "the turn ended, face up, and nothing took the pair";
  EXPECT_EQ(h.count("onGameOver"), 1);
  EXPECT_EQ(h.count("onScore"), 2);
  EXPECT_EQ(h.count("onSFX:match"), 2);
  EXPECT_EQ(h.count("onSFX:win"), 0);
  EXPECT_EQ(huds(h.app).matchesText->text, "Matches: 2");
  EXPECT_EQ(h.requests().back(), "showOverlay:lost");
}

TEST_F(PlayTest, MenuStopsTheCountdownClicksAndLeaves) {
  open({"farm", 4, 2, 5});
  auto menu = g.menuButton.lock();
  ASSERT_TRUE(menu);
  h.runner.runFor(1000);
  // Marks the end of the trace, so only what the menu tap causes is compared.
  const auto since = h.trace.size();
  h.tap(*menu->unselRect);
  h.runner.step();
  EXPECT_EQ(traceFrom(since),
            (std::vector<std::string>{"onSFX:click", "play:sounds/sfx/sound-buttonpress.wav", "goto:mainScreen"}));
  const auto* go = request("goto", "mainScreen");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->effect, Effect::slideRight);
  EXPECT_EQ(go->time, 500);
  EXPECT_FALSE(g.boardLayers) << "the play screen destroyed the board as it left";
  // Twice the board's 5 s, enough for a surviving countdown to end the game.
  h.runner.runFor(10000);
  EXPECT_EQ(h.count("onGameOver"), 0);
}

TEST_F(PlayTest, AMismatchTimerAfterTheBoardLeftDoesNothing) {
  open({"farm", 4, 2, 60});
  auto [a, b] = aMismatch();
  turn({a, b});
  Ref<Card> ra = a;
  ASSERT_EQ(h.app.timers().pendingCount(), 2u) << "the tick and the pair's timer";
  h.tap(*g.menuButton.lock()->unselRect);
  h.runner.step();
  EXPECT_FALSE(ra);
  // The pair's wait was under 500 ms from its end, so its timer falls due in this second, with the
  // cards already destroyed.
  h.runner.runFor(1000);
  EXPECT_EQ(h.app.timers().pendingCount(), 0u);
  EXPECT_EQ(h.count("onFlippedCard"), 2);
}

TEST_F(PlayTest, DestroyStopsEverythingAndNothingFiresAfter) {
  open({"farm", 4, 2, 60});
  clearBoard();  // won now pending for 45 frames
  ASSERT_EQ(h.app.frameCalls().pendingCount(), 1u);
  // A rectangle outside the board with a tween of its own shows that destroy() cancels the tweens
  // of the whole application. No frame runs before destroy(), so x is still 0 at the end.
  auto& other = h.app.stage().add<platform::Rect>(10, 10);
  platform::Tween t;
  t.x = 500;
  t.time = 5000;
  h.app.tweens().toDetached(other, t);
  g.destroy();
  EXPECT_EQ(h.app.tweens().runningCount(), 0u) << "every tween of the application";
  EXPECT_EQ(h.app.frameCalls().pendingCount(), 0u);
  EXPECT_FALSE(g.boardLayers);
  EXPECT_FALSE(huds(h.app).matchesText);
  EXPECT_EQ(h.app.events().listenerCount("onScore"), 0u);
  const auto since = h.trace.size();
  // Outlasts the board's 60 s, so a countdown left running would be heard from.
  h.runner.runFor(70000);
  EXPECT_EQ(traceFrom(since), std::vector<std::string>{});
  EXPECT_EQ(request("showOverlay", "won"), nullptr);
  EXPECT_EQ(other.x, 0) << "stopped where it was";
}

TEST_F(PlayTest, DestroyDuringTurnsAndFlightsLeavesNoEventsBehind) {
  open({"farm", 4, 4, 60});
  auto [a, b] = aPair();
  turn({a, b});  // shrinking, stars in flight
  // The matched pair is no longer in liveCards, so these are two other cards.
  auto [c, d] = aMismatch();
  tapAll({c, d});
  // 167 ms, inside the first 250 ms half of the turn.
  h.runner.step(5);  // turning
  Ref<Card> rc = c;
  g.destroy();
  EXPECT_FALSE(rc);
  const auto since = h.trace.size();
  h.runner.runFor(3000);
  EXPECT_EQ(traceFrom(since), std::vector<std::string>{});
}

TEST_F(PlayTest, TwoBoardsInARowShareNothing) {
  open({"farm", 4, 2, 30});
  auto [a, b] = aPair();
  turn({a, b});
  h.tap(*g.menuButton.lock()->unselRect);
  h.runner.step();
  // The same Game object serves both boards, so counts, texts and listeners must start afresh. A
  // listener left over from the first board would make the counts below 2.
  open({"farm", 3, 2, 15});
  EXPECT_EQ(g.liveCards.size(), 6u);
  EXPECT_EQ(huds(h.app).matchesText->text, "Matches: 0");
  EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 15");
  EXPECT_EQ(h.app.events().listenerCount("onFlippedCard"), 1u);
  EXPECT_EQ(h.app.events().listenerCount("onGameOver"), 1u);
  EXPECT_EQ(h.app.events().listenerCount("onScore"), 1u);
}

// Every preset of the three menus, played to a win and run out to a loss.
using testing::kMenuPresets;
using testing::partnerOf;

// A failed ASSERT ends the whole test, leaving the later presets unplayed; SCOPED_TRACE tells
// which one failed.
TEST(FullGameTest, EveryPresetPlaysToAWin) {
  for (const auto& e : kMenuPresets) {
    for (int duration : {e.easy, e.medium, e.hard}) {
      SCOPED_TRACE(std::to_string(e.rows * e.cols) + " tiles, " + std::to_string(duration) + " s");
      // A new application for each preset and duration, so no score, sound or overlay carries
      // over.
      Harness h;
      h.app.scenes().gotoScene("play", Effect::none, 0, {{"board", Preset{"farm", e.rows, e.cols, duration}}});
      Game& g = game(h.app);
      ASSERT_EQ(g.liveCards.size(), static_cast<std::size_t>(e.rows * e.cols));
      // One wrong pair first, then every pair by touch.
      Card* first = g.liveCards.front().get();
      for (const auto& r : g.liveCards)
        if (r->num != first->num) {
          h.tap(*first->back);
          h.tap(*r->back);
          break;
        }
      // The wrong pair needs 45 frames to turn, wait and turn back. Its cards ignore touches until
      // then, and the loop below has to tap them again.
      h.runner.step(60);
      // On 12 tiles this makes 60 + 6 x 17 = 162 frames, or 5.4 s; a preset's duration has to be
      // longer than its own sum.
      while (!g.liveCards.empty()) {
        Card* a = g.liveCards.front().get();
        Card* b = partnerOf(g, a);
        ASSERT_NE(b, nullptr);
        h.tap(*a->back);
        h.tap(*b->back);
        h.runner.step(kTurnFrames);
      }
      // One frame beyond the 45 that separate the last match from the win.
      h.runner.step(46);
      EXPECT_EQ(h.count("onScore"), e.rows * e.cols / 2);
      EXPECT_EQ(huds(h.app).matchesText->text, "Matches: " + std::to_string(e.rows * e.cols / 2));
      EXPECT_EQ(h.count("onSFX:win"), 1);
      EXPECT_EQ(h.count("onSFX:lose"), 0);
      EXPECT_EQ(h.app.scenes().currentOverlay(), "won");
    }
  }
}

TEST(FullGameTest, EveryPresetRunsOutToALoss) {
  for (const auto& e : kMenuPresets) {
    for (int duration : {e.easy, e.medium, e.hard}) {
      SCOPED_TRACE(std::to_string(e.rows * e.cols) + " tiles, " + std::to_string(duration) + " s");
      Harness h;
      h.app.scenes().gotoScene("play", Effect::none, 0, {{"board", Preset{"farm", e.rows, e.cols, duration}}});
      Game& g = game(h.app);
      Card* a = g.liveCards.front().get();
      Card* b = partnerOf(g, a);
      h.tap(*a->back);
      h.tap(*b->back);
      // Stops with one second left. For 15 s that is 14000 ms, and the pair tapped at the start
      // has long been scored.
      h.runner.runFor(duration * 1000.0 - 1000);
      EXPECT_EQ(h.count("onGameOver"), 0);
      EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 1");
      h.runner.runFor(1000);
      EXPECT_EQ(h.count("onGameOver"), 1);
      EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 0");
      EXPECT_EQ(h.count("onSFX:lose"), 1);
      EXPECT_EQ(h.app.scenes().currentOverlay(), "lost");
      EXPECT_EQ(huds(h.app).matchesText->text, "Matches: 1");
    }
  }
}

}  // namespace
}  // namespace quilbo
