/*
 * Turns memory cards with simulated touches and checks their pictures, animation, flags and
 * events. A tap posts the click sound, narrows the card, swaps back for face at the narrowest
 * point, widens it again and finally posts "onFlippedCard". The tests sample the card frame by
 * frame or run the clock past the end of the turn, which lasts two halves of 250 ms.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "harness.hpp"

namespace quilbo {
namespace {

using platform::TouchPhase;
using testing::Harness;

// A harness for each test and a maker of 200 by 200 cards. The cards belong to the stage, so the
// references stay good while the harness lives and the card is not removed.
struct CardTest : ::testing::Test {
  Harness h;
  Card& make(double x = 300, double y = 512, int num = 3) {
    return Card::create(h.app, h.app.stage(), x, y, 200, 200, num, "farm");
  }
};

TEST_F(CardTest, PicturesFollowTheCardsSize) {
  struct Case {
    double w, h, face;
  };
  // The back takes the card's full size, while the face stays square on the shorter side: 300 by
  // 200 gives a face of 200 by 200.
  for (const Case c : {Case{269, 269, 269}, Case{300, 200, 200}, Case{150, 180, 150}}) {
    auto& card = Card::create(h.app, h.app.stage(), 10, 20, c.w, c.h, 7, "farm");
    EXPECT_EQ(card.x, 10);
    EXPECT_EQ(card.y, 20);
    EXPECT_EQ(card.num, 7);
    EXPECT_FALSE(card.isFaceUp);
    EXPECT_FALSE(card.isFlipping);
    ASSERT_TRUE(card.back && card.image);
    EXPECT_EQ(card.back->file, "images/tile-back-2.png");
    EXPECT_EQ(card.back->width, c.w);
    EXPECT_EQ(card.back->height, c.h);
    EXPECT_EQ(card.image->file, "images/farm/7.png");
    EXPECT_EQ(card.image->width, c.face);
    EXPECT_EQ(card.image->height, c.face);
    EXPECT_EQ(card.back->x, 0);
    EXPECT_EQ(card.image->y, 0);
    EXPECT_FALSE(card.image->visible);
    EXPECT_TRUE(card.back->visible);
    ASSERT_EQ(card.numChildren(), 2u);
    EXPECT_EQ(&card.child(1), card.image.get()) << "the face is drawn above the back";
  }
}

TEST_F(CardTest, ATouchTurnsItWithTwoCircularHalvesOfHorizontalScale) {
  Card& card = make();
  h.tap(card);
  struct Sample {
    double t, xScale, yScale;
    bool face;
  };
  std::vector<Sample> samples;
  // A value of -1 means not seen yet; the loop stores the time of the first frame that shows each
  // change.
  double tapTime = -1, faceTime = -1;
  // At 30 frames a second, 20 frames last about 667 ms, enough for the whole 500 ms turn and a few
  // frames at rest.
  for (int i = 0; i < 20; ++i) {
    h.runner.step();
    if (tapTime < 0 && card.isFlipping) tapTime = h.app.now();
    if (faceTime < 0 && card.image->visible) faceTime = h.app.now();
    samples.push_back({h.app.now(), card.xScale, card.yScale, card.image->visible});
  }
  ASSERT_GE(tapTime, 0);
  ASSERT_GE(faceTime, 0);
  // The swap happens on a frame, so it may be seen up to one frame, 33.3 ms, away from 250.
  EXPECT_NEAR(faceTime - tapTime, 250, 1000.0 / 30);
  for (const auto& s : samples) {
    SCOPED_TRACE(s.t);
    EXPECT_EQ(s.yScale, 1);
    if (!s.face) {
      // Progress is capped at 1 because a frame may fall after the half has run its time. At 1 the
      // scale is 1 - 0.95 = 0.05, which is where the second half starts.
      const double u = std::min(1.0, (s.t - tapTime) / 250);
      EXPECT_NEAR(s.xScale, 1 - 0.95 * platform::easing::inCirc(u), 1e-9);
    } else {
      const double u = std::min(1.0, (s.t - faceTime) / 250);
      EXPECT_NEAR(s.xScale, 0.05 + 0.95 * platform::easing::outCirc(u), 1e-9);
    }
  }
  EXPECT_EQ(card.xScale, 1);
  EXPECT_TRUE(card.isFaceUp);
  EXPECT_FALSE(card.isFlipping);
  EXPECT_EQ(h.names(), (std::vector<std::string>{"onSFX:click", "onFlippedCard"}));
}

// The flags are checked inside the listener because whoever hears the event may act on the card
// immediately.
TEST_F(CardTest, FlagsAndTheEventAsTheTurnEnds) {
  Card& card = make();
  Card* reported = nullptr;
  const platform::Connection listening = h.app.events().listen("onFlippedCard", [&](const platform::Event& e) {
    reported = e.object<Card>("card");
    EXPECT_TRUE(card.isFaceUp) << "flags are set before the event";
    EXPECT_FALSE(card.isFlipping);
  });
  h.tap(card);
  h.runner.step();
  EXPECT_TRUE(card.isFlipping);
  EXPECT_FALSE(card.isFaceUp);
  h.runner.runFor(600);
  EXPECT_EQ(reported, &card);
}

TEST_F(CardTest, TouchesWhileTurningOrFaceUpDoNothing) {
  Card& card = make();
  h.tap(card);
  h.runner.runFor(100);
  h.tap(card);  // during the turn
  h.runner.runFor(600);
  ASSERT_TRUE(card.isFaceUp);
  h.tap(card);  // face up
  h.runner.runFor(600);
  EXPECT_EQ(h.count("onSFX:click"), 1);
  EXPECT_EQ(h.count("onFlippedCard"), 1);
  EXPECT_TRUE(card.image->visible);

  card.flip(true);  // turning back: still face up until it ends, so still deaf
  h.runner.step();
  // A turn started through `flip(true)` does not raise `isFlipping`, so here it is `isFaceUp`,
  // still true, that keeps the card from taking the tap.
  EXPECT_FALSE(card.isFlipping);
  h.tap(card);
  h.runner.runFor(600);
  EXPECT_FALSE(card.isFaceUp);
  EXPECT_FALSE(card.image->visible);
  EXPECT_EQ(h.count("onSFX:click"), 1);
  EXPECT_EQ(h.count("onFlippedCard"), 1) << "a silent turn posts nothing";
  EXPECT_EQ(card.xScale, 1);

  h.tap(card);  // face down again: it takes touches
  h.runner.runFor(600);
  EXPECT_TRUE(card.isFaceUp);
  EXPECT_EQ(h.count("onFlippedCard"), 2);
}

// The cards span 50 to 250 and 350 to 550, so the finger begins on the first and lifts on the
// second, and the second turns.
TEST_F(CardTest, OnlyTheLiftCountsAndItNeedNotStartOnTheCard) {
  Card& a = make(150);
  Card& b = make(450);
  h.runner.touch(TouchPhase::began, 150, 512);
  h.runner.step();
  EXPECT_FALSE(a.isFlipping);
  h.runner.touch(TouchPhase::moved, 450, 512);
  h.runner.touch(TouchPhase::ended, 450, 512);
  h.runner.step();
  EXPECT_FALSE(a.isFlipping);
  EXPECT_TRUE(b.isFlipping);

  h.runner.touch(TouchPhase::began, 150, 512, 2);
  h.runner.touch(TouchPhase::cancelled, 150, 512, 2);
  h.runner.step();
  EXPECT_FALSE(a.isFlipping) << "a cancelled touch is not a lift";
}

TEST_F(CardTest, SeveralCardsTurnAtOnceEachWithItsOwnSounds) {
  std::vector<Card*> cards{&make(100), &make(300), &make(500)};
  // The three taps are queued without a frame between them, so the cards start turning together.
  for (auto* c : cards) h.tap(*c);
  h.runner.step();
  EXPECT_EQ(h.count("onSFX:click"), 3);
  for (auto* c : cards) EXPECT_TRUE(c->isFlipping);
  h.runner.runFor(600);
  EXPECT_EQ(h.count("onFlippedCard"), 3);
}

TEST_F(CardTest, ATouchIsReportedHandledWhateverItsPhase) {
  int beneath = 0;
  auto& bg = h.app.stage().add<platform::Rect>(1000, 1000);
  // Lies beneath the card and counts whatever gets past it. The comma expression counts, then
  // returns true.
  bg.touchHandler = [&](platform::TouchEvent&) { return ++beneath, true; };
  Card& card = make();
  for (auto phase : {TouchPhase::began, TouchPhase::moved, TouchPhase::ended, TouchPhase::cancelled})
    h.runner.touch(phase, 300, 512);
  h.runner.step();
  // The ended touch above has already started a turn, so this tap reaches a card in motion, which
  // must keep it too.
  h.tap(card);
  h.runner.runFor(100);
  EXPECT_EQ(beneath, 0);
}

}  // namespace
}  // namespace quilbo
