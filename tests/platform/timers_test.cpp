/*
 * Steps a clock one headless frame at a time, fires whatever is due in that frame, and checks when
 * and in what order the callbacks ran. Delays are given in milliseconds but expectations in
 * frames, 30 to the second, so a timer belongs to the first frame whose time reaches its due time.
 * The clock must be set before the timers fire, because callbacks read the frame number from it.
 * Tests that loop over cases put a fresh clock in place to start again from frame 0.
 */
#include "platform/timers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// The loop's timer phase alone, on the headless frame times.
class TimersTest : public ::testing::Test {
 protected:
  // Visits the frames in between instead of jumping, so a repeating timer gets its turn in each.
  // Does nothing if the clock is already at or past `frame`.
  void runTo(int frame) {
    while (clock.frame() < frame) {
      const int n = clock.frame() + 1;
      clock.set(n, frameTime(n));
      timers.fireDue();
    }
  }
  // The frame in which a timer armed now first fires, or -1 within `limit` frames.
  int firingFrame(double delayMs, int limit = 100) {
    int fired = -1;
    timers.performDetached(delayMs, [&] {
      if (fired < 0) fired = clock.frame();
    });
    for (int i = 0; i < limit && fired < 0; ++i) runTo(clock.frame() + 1);
    return fired;
  }
  Clock clock;
  Timers timers{clock};
};

TEST_F(TimersTest, FiresInTheFirstFrameWhoseTimeReachesTheDueTime) {
  struct Case {
    double delayMs;
    int frame;
  };
  // 500 ms is frame 15 exactly, though 15 additions of 1000/30 fall short of 500.
  const Case cases[] = {{0, 1}, {1, 1}, {1000.0 / 30, 1}, {34, 2}, {100, 3}, {500, 15}, {1000, 30}, {1500, 45}};
  for (const auto& c : cases) {
    // Back to frame 0, so the expected frames are absolute.
    Clock fresh;
    clock = fresh;
    EXPECT_EQ(firingFrame(c.delayMs), c.frame) << c.delayMs << " ms";
  }
}

// Armed on frame 2, at 66.7 ms, a delay of 100 ms is due at 166.7 ms, which is frame 5.
TEST_F(TimersTest, DueTimeCountsFromTheFrameInWhichItWasArmed) {
  struct Case {
    int armedOn;
    double delayMs;
    int frame;
  };
  // Frame time plus delay lands a hair above the later frame's time for these: the tolerance
  // keeps them on the frame that is due, not one late.
  const Case cases[] = {{2, 100, 5}, {8, 500, 23}, {10, 500, 25}, {14, 100, 17}};
  for (const auto& c : cases) {
    Clock fresh;
    clock = fresh;
    runTo(c.armedOn);
    EXPECT_EQ(firingFrame(c.delayMs), c.frame) << c.delayMs << " ms from frame " << c.armedOn;
  }
}

// Arming order alone would give the wrong sequence here, and the two 60 ms timers show how a tie
// is settled.
TEST_F(TimersTest, TimersDueTogetherFireByDueTimeThenArmingOrder) {
  std::vector<std::string> order;
  timers.performDetached(60, [&] { order.emplace_back("60 first"); });
  timers.performDetached(40, [&] { order.emplace_back("40"); });
  timers.performDetached(60, [&] { order.emplace_back("60 second"); });
  timers.performDetached(50, [&] { order.emplace_back("50"); });
  runTo(2);  // 66.7 ms: all four due in this iteration
  EXPECT_EQ(order, (std::vector<std::string>{"40", "50", "60 first", "60 second"}));
}

TEST_F(TimersTest, CancelStopsAPendingCallAndIsHarmlessOtherwise) {
  int fired = 0;
  // Each callback adds a different power of ten, so the sum tells which of them ran.
  TimerHandle cancelled = timers.performWithDelay(100, [&] { fired += 100; });
  TimerHandle once = timers.performWithDelay(0, [&] { fired += 1; });
  cancelled.cancel();
  EXPECT_FALSE(cancelled.pending());
  runTo(1);
  EXPECT_EQ(fired, 1);

  const TimerHandle later = timers.performWithDelay(100, [&] { fired += 10; });
  once.cancel();       // already fired
  cancelled.cancel();  // cancelled twice
  TimerHandle none;
  none.cancel();  // refers to nothing
  runTo(10);
  EXPECT_EQ(fired, 11);
  EXPECT_FALSE(later.pending());
  EXPECT_EQ(timers.pendingCount(), 0U);
}

TEST_F(TimersTest, RepeatingTimersKeepTheirRhythmWithoutDrift) {
  struct Case {
    int armedOn;
    double delayMs;
    int every;  // frames between firings
    int until;
  };
  // Adding a fractional delay up repeatedly drifts past the tolerance within 90 minutes.
  const Case cases[] = {{0, 500, 15, 10000}, {1, 2000.0 / 30, 2, 170000}};
  for (const auto& c : cases) {
    Clock fresh;
    clock = fresh;
    runTo(c.armedOn);
    // Moves on by the nominal interval, not from the frame that was seen, so drift shows up as
    // late firings.
    int expected = c.armedOn + c.every;
    int late = 0;
    TimerHandle handle = timers.performWithDelay(
        c.delayMs,
        [&] {
          if (clock.frame() != expected) ++late;
          expected += c.every;
        },
        0);
    runTo(c.until);
    EXPECT_EQ(late, 0) << c.delayMs << " ms";
    // A timer that stopped early would leave `late` at 0 too, but `expected` would then be stuck
    // at or below the last frame.
    EXPECT_GT(expected, c.until) << c.delayMs << " ms";
    // The callback refers to locals of this pass, so it must not be left pending for the next.
    handle.cancel();
  }
}

TEST_F(TimersTest, CountedRepetitionsStopAfterTheLast) {
  int fired = 0;
  // Due on frames 3, 6 and 9, hence two firings by frame 8.
  const TimerHandle handle = timers.performWithDelay(
      100, [&] { ++fired; }, 3);
  runTo(8);
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(handle.pending());
  runTo(30);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(handle.pending());
}

// Ten periods of 10 ms fit into the 100 ms up to frame 3, yet missed ones are not made up.
TEST_F(TimersTest, ARepeatingTimerWithAShortDelayFiresOncePerIteration) {
  int fired = 0;
  timers.performDetached(
      10, [&] { ++fired; }, 0);
  runTo(3);
  EXPECT_EQ(fired, 3);
}

TEST_F(TimersTest, ACallbackMayCancelItselfWhileItsClosureIsInUse) {
  TimerHandle self;
  auto text = std::make_shared<std::string>("still here");
  std::vector<std::string> seen;
  self = timers.performWithDelay(
      100,
      [&, text] {
        self.cancel();
        seen.push_back(*text);  // the closure must outlive the cancel
      },
      0);
  // Leaves the closure as the string's only owner, so freeing the closure on cancel would leave
  // `*text` dangling.
  text.reset();
  runTo(20);
  EXPECT_EQ(seen, std::vector<std::string>{"still here"});
}

TEST_F(TimersTest, ACallbackMayCancelAnotherDueInTheSameIteration) {
  int fired = 0;
  TimerHandle second;
  timers.performDetached(40, [&] { second.cancel(); });
  second = timers.performWithDelay(50, [&] { ++fired; });
  runTo(5);
  EXPECT_EQ(fired, 0);
}

// The inner timer is due at once in frame 3, but the pass already running must not pick it up.
TEST_F(TimersTest, ATimerArmedByACallbackWaitsForALaterIteration) {
  std::vector<int> frames;
  timers.performDetached(100, [&] {
    frames.push_back(clock.frame());
    timers.performDetached(0, [&] { frames.push_back(clock.frame()); });
  });
  runTo(5);
  EXPECT_EQ(frames, (std::vector<int>{3, 4}));
}

TEST_F(TimersTest, ACallbackMayArmItsOwnSuccessor) {
  std::vector<int> frames;
  std::function<void()> tick = [&] {
    frames.push_back(clock.frame());
    if (frames.size() < 3) timers.performDetached(100, tick);
  };
  timers.performDetached(100, tick);
  runTo(20);
  EXPECT_EQ(frames, (std::vector<int>{3, 6, 9}));
  EXPECT_EQ(timers.pendingCount(), 0U);
}

}  // namespace
}  // namespace platform
