/*
 * Drives tweens with a hand-set clock and checks where properties stand on chosen frames. The
 * fixture sets the clock, steps the tweens, then destroys removed objects, so an object removed
 * between frames still exists while the tweens step. A frame is a thirtieth of a second, which
 * makes the default 500 ms fifteen frames and 100 ms three. Completions write to the test's locals
 * and call back into the same Tweens, which covers starting, cancelling and removing in the middle
 * of a step.
 */
#include "platform/tweens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

// The tween phase of the loop alone, with removed objects destroyed at the end of each frame.
class TweensTest : public ::testing::Test {
 protected:
  // Takes an absolute frame number, not a count: runTo(3) after runTo(1) plays frames 2 and 3, and
  // a frame already reached plays nothing.
  void runTo(int frame) {
    while (clock.frame() < frame) {
      const int n = clock.frame() + 1;
      clock.set(n, frameTime(n));
      tweens.step();
      stage.collectRemoved();
    }
  }
  Clock clock;
  Stage stage;
  Tweens tweens{clock};
  // Owned by the stage, so this reference dangles once a removed box has been collected; tests
  // that remove it must not read it afterwards.
  Rect& box = stage.add<Rect>(10, 10);
};

TEST(EasingTest, PureFunctionsFromZeroToOne) {
  struct Case {
    const char* name;
    easing::Fn fn;
    double half;
  };
  // The circular curves follow a quarter circle: at 0.5, inCirc is 1 - sqrt(1 - 0.25) and outCirc
  // is sqrt(0.75). The two-sided curves cross the middle at 0.5.
  const Case cases[] = {
      {"linear", easing::linear, 0.5},
      {"inQuad", easing::inQuad, 0.25},
      {"outQuad", easing::outQuad, 0.75},
      {"inOutQuad", easing::inOutQuad, 0.5},
      {"inCirc", easing::inCirc, 1 - std::sqrt(0.75)},
      {"outCirc", easing::outCirc, std::sqrt(0.75)},
      {"inOutCirc", easing::inOutCirc, 0.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(c.fn(0), 0) << c.name;
    EXPECT_DOUBLE_EQ(c.fn(1), 1) << c.name;
    EXPECT_DOUBLE_EQ(c.fn(0.5), c.half) << c.name;
  }
}

TEST_F(TweensTest, ReachesTheTargetsExactlyOnTheFrameTheDurationEnds) {
  int completions = 0;
  DisplayObject* completed = nullptr;
  tweens.toDetached(box, {.x = 100, .alpha = 0.3, .onComplete = [&](DisplayObject& o) {
                            ++completions;
                            completed = &o;
                          }});  // 500 ms by default
  runTo(1);
  // One of fifteen equal steps, which also pins linear as the default easing.
  EXPECT_NEAR(box.x, 100.0 / 15, 1e-9);
  runTo(14);
  EXPECT_LT(box.x, 100);
  EXPECT_EQ(completions, 0);
  runTo(15);
  // Compared exactly, unlike the value on the way: the last step must land on the target itself,
  // without a rounding error left by interpolation.
  EXPECT_EQ(box.x, 100);
  EXPECT_EQ(box.alpha, 0.3);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(completed, &box);
  runTo(30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.runningCount(), 0U);
}

TEST_F(TweensTest, ADurationCountsFromTheFrameTheTweenWasMade) {
  // 500 ms after frame 8 is frame 23, though their frame times differ by a hair less than 500.
  runTo(8);
  int completedOn = 0;
  tweens.toDetached(box, {.x = 1, .onComplete = [&](DisplayObject&) { completedOn = clock.frame(); }});
  runTo(30);
  EXPECT_EQ(completedOn, 23);
}

TEST_F(TweensTest, OnlyTheGivenPropertiesMove) {
  box.y = 5;
  box.xScale = 2;
  tweens.toDetached(box, {.yScale = 0, .time = 100});
  runTo(1);
  // If the tween wrote back every property it knew at its start, y would return to 5 on the next
  // step.
  box.y = 7;  // changed by someone else while the tween runs
  runTo(3);
  EXPECT_EQ(box.yScale, 0);
  EXPECT_EQ(box.y, 7);
  EXPECT_EQ(box.xScale, 2);
  EXPECT_EQ(box.x, 0);
}

TEST_F(TweensTest, TheEasingShapesTheWayThere) {
  tweens.toDetached(box, {.x = 100, .time = 1000, .easing = easing::outQuad});
  runTo(15);  // half way in time
  EXPECT_NEAR(box.x, 75, 1e-9);
}

TEST_F(TweensTest, StartValuesAreTakenWhenTheDelayHasPassed) {
  tweens.toDetached(box, {.x = 100, .time = 100, .delay = 200});
  runTo(5);  // 166.7 ms: still waiting
  EXPECT_EQ(box.x, 0);
  // Moved during the delay, so a start value taken when the tween was made would give 0 on frame 6
  // instead of 40.
  box.x = 40;
  runTo(6);  // 200 ms: begins from 40
  EXPECT_EQ(box.x, 40);
  runTo(8);  // 266.7 ms: two thirds of the way
  // 66.7 of the 100 ms have passed since the delay ended: 40 + 60 * 2/3 = 80.
  EXPECT_NEAR(box.x, 80, 1e-9);
  runTo(9);
  EXPECT_EQ(box.x, 100);
}

TEST_F(TweensTest, ZeroTimeCompletesOnTheFirstStep) {
  int completions = 0;
  tweens.toDetached(box, {.x = 9, .time = 0, .onComplete = [&](DisplayObject&) { ++completions; }});
  runTo(1);
  EXPECT_EQ(box.x, 9);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweensTest, CancelStopsOneAndCancelAllStopsEveryTweenWithoutCompletions) {
  auto& other = stage.add<Rect>(10, 10);
  int completions = 0;
  auto count = [&](DisplayObject&) { ++completions; };
  TweenHandle first = tweens.to(box, {.x = 100, .time = 100, .onComplete = count});
  tweens.toDetached(other, {.x = 100, .time = 100, .onComplete = count});
  runTo(1);
  first.cancel();
  // Read after the cancel, a third of the way along; the two further frames must leave it there
  // while the other tween finishes.
  const double stopped = box.x;
  runTo(3);
  EXPECT_EQ(box.x, stopped);
  EXPECT_EQ(other.x, 100);
  EXPECT_EQ(completions, 1);

  // A second round with the default 500 ms. One step on frame 4 moves both objects a fifteenth of
  // the way, so cancelAll catches them far from their targets and the count stays at the 1 from
  // the first round.
  tweens.toDetached(box, {.x = 0, .onComplete = count});
  tweens.toDetached(other, {.y = 50, .onComplete = count});
  runTo(4);
  tweens.cancelAll();
  EXPECT_EQ(tweens.runningCount(), 0U);
  runTo(30);
  EXPECT_EQ(completions, 1);
  EXPECT_GT(box.x, 0);
  EXPECT_LT(other.y, 50);
}

TEST_F(TweensTest, ATweenWhoseObjectLeftTheStageIsDroppedSilently) {
  auto& group = stage.add<Group>();
  auto& child = group.add<Rect>(4, 4);
  int completions = 0;
  tweens.toDetached(box, {.x = 1, .onComplete = [&](DisplayObject&) { ++completions; }});
  tweens.toDetached(child, {.x = 1, .onComplete = [&](DisplayObject&) { ++completions; }});
  runTo(2);
  box.removeSelf();
  group.removeSelf();  // takes the child with it
  runTo(30);           // both are destroyed at the end of frame 3; the tweens must not touch them
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.runningCount(), 0U);
}

TEST_F(TweensTest, ACompletionMayStartTheNextTweenWhichStepsFromTheNextFrame) {
  std::vector<int> frames;
  tweens.toDetached(box, {.x = 10, .time = 100, .onComplete = [&](DisplayObject& o) {
                            frames.push_back(clock.frame());
                            // Made during the step of frame 3. With zero time it would finish at
                            // once if that same step reached it, so the 10 still seen on frame 3
                            // shows that it waits.
                            tweens.toDetached(o, {.x = 0, .time = 0, .onComplete = [&](DisplayObject&) {
                                                    frames.push_back(clock.frame());
                                                  }});
                          }});
  runTo(3);
  EXPECT_EQ(box.x, 10);
  runTo(4);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(frames, (std::vector<int>{3, 4}));
}

TEST_F(TweensTest, ACompletionMayCancelAllAndThenStartAFreshTween) {
  auto& other = stage.add<Rect>(1, 1);
  int otherCompletions = 0;
  tweens.toDetached(box, {.x = 10, .time = 0, .onComplete = [&](DisplayObject& o) {
                            tweens.cancelAll();
                            // Started after cancelAll within the same completion, so the cancel
                            // must not sweep it up when the step goes on. It begins on frame 1 and
                            // ends on frame 4.
                            tweens.toDetached(o, {.y = 20, .time = 100});
                          }});
  tweens.toDetached(other, {.x = 10, .time = 0, .onComplete = [&](DisplayObject&) { ++otherCompletions; }});
  runTo(5);
  EXPECT_EQ(otherCompletions, 0);  // cancelled before its turn in the same step
  EXPECT_EQ(other.x, 0);
  EXPECT_EQ(box.y, 20);
}

TEST_F(TweensTest, ACompletionMayRemoveItsOwnObjectOrAnotherTweensObject) {
  auto& other = stage.add<Rect>(1, 1);
  int otherCompletions = 0;
  Ref<Rect> boxRef(&box);
  // Both tweens are due on frame 3 and this one was made first, so its completion takes the other
  // object off the stage before that tween's turn.
  tweens.toDetached(box, {.x = 10, .time = 100, .onComplete = [&](DisplayObject& o) {
                            o.removeSelf();
                            other.removeSelf();
                          }});
  tweens.toDetached(other, {.x = 10, .time = 100, .onComplete = [&](DisplayObject&) { ++otherCompletions; }});
  runTo(10);
  // Asked through the Ref because box itself is destroyed by now.
  EXPECT_FALSE(boxRef.onStage());
  EXPECT_EQ(otherCompletions, 0);
  EXPECT_EQ(tweens.runningCount(), 0U);
}

}  // namespace
}  // namespace platform
