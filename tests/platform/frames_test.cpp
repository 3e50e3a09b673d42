/*
 * Drives frame-counted calls and per-frame listeners by hand, with no application around them. The
 * fixture sets the clock to a frame first and steps the calls after it, so a callback that reads
 * the clock sees the frame it runs in. Callbacks append frame numbers or labels to a local record,
 * which each test compares with the exact order expected. The listener tests need no clock, as
 * they pass the time straight to the delivery.
 */
#include "platform/frames.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

class FrameCallsTest : public ::testing::Test {
 protected:
  // Steps each frame after the current one up to and including the given frame; it does nothing
  // when the clock is already there.
  void runTo(int frame) {
    while (clock.frame() < frame) {
      const int n = clock.frame() + 1;
      clock.set(n, frameTime(n));
      calls.step();
    }
  }
  // Declared before calls, which is built from it, because members are constructed in this order.
  Clock clock;
  FrameCalls calls{clock};
};

TEST_F(FrameCallsTest, SecondsBecomeFramesRoundedUp) {
  struct Case {
    double seconds;
    int frames;
  };
  constexpr int never = -1;
  // 0.1 * 30 is a hair above 3 in binary and must still be 3 frames.
  const Case cases[] = {{0, 0},
                        {0.01, 1},
                        {1.0 / 30, 1},
                        {0.1, 3},
                        {0.5, 15},
                        {1, 30},
                        {1.5, 45},
                        {-1, 0},
                        {std::nan(""), 0},
                        {1e12, never},
                        {std::numeric_limits<double>::infinity(), never}};
  for (const auto& c : cases) {
    clock.set(10, frameTime(10));  // asked before this frame's per-frame phase
    int fired = -1;
    calls.after(c.seconds, [&] { fired = clock.frame(); });
    // runTo begins at frame 11, so this step is what lets a call of 0 frames fire on frame 10
    // itself. A call of 0.1 s fires 3 frames on, at 13, inside runTo.
    calls.step();
    runTo(100);
    EXPECT_EQ(fired, c.frames == never ? never : 10 + c.frames) << c.seconds << " s";
    // Calls that never came due still refer to this pass's fired, so they must go before it does.
    calls.cancelAll();
    clock.set(0, 0);
  }
}

TEST_F(FrameCallsTest, CallsDueTogetherRunInTheOrderAsked) {
  std::vector<int> order;
  calls.after(0.1, [&] { order.push_back(1); });
  calls.after(0.05, [&] { order.push_back(2); });  // 2 frames: earlier
  calls.after(0.1, [&] { order.push_back(3); });
  // Counted from frame 0, the calls fall due on frames 3, 2 and 3.
  runTo(3);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(calls.pendingCount(), 0U);
}

TEST_F(FrameCallsTest, CancelAllInsideACallStopsTheRestButKeepsWhatItAsksAfterwards) {
  std::vector<std::string> order;
  calls.after(0.1, [&] {
    order.emplace_back("first");
    calls.cancelAll();
    calls.after(0.1, [&] { order.emplace_back("asked after cancel"); });
  });
  calls.after(0.1, [&] { order.emplace_back("cancelled"); });
  calls.after(1, [&] { order.emplace_back("cancelled later"); });
  // Runs well past frame 30, where the one-second call was due, so its absence means it was
  // cancelled and is not just waiting.
  runTo(60);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "asked after cancel"}));
}

TEST_F(FrameCallsTest, ACallAskedDuringTheStepWaitsForALaterFrame) {
  std::vector<int> frames;
  calls.after(0, [&] {
    frames.push_back(clock.frame());
    calls.after(0, [&] { frames.push_back(clock.frame()); });
  });
  // The outer call runs on frame 1, the first one stepped. The inner one also asks for no delay
  // but must not run within that same step, so it comes on frame 2.
  runTo(3);
  EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

TEST(FrameListenersTest, DeliversTheTimeToEachListener) {
  FrameListeners listeners;
  std::vector<double> times;
  const Connection listening = listeners.add([&](double t) { times.push_back(t); });
  listeners.deliver(frameTime(1));
  listeners.deliver(frameTime(2));
  EXPECT_EQ(times, (std::vector<double>{frameTime(1), frameTime(2)}));
}

TEST(FrameListenersTest, AddingAndRemovingDuringADeliveryIsSafe) {
  FrameListeners listeners;
  std::vector<std::string> heard;
  auto text = std::make_shared<std::string>("self");
  Connection self;
  Connection victim;
  Connection added;
  // The closure has its own copy of text, and the test gives up its pointer before delivering.
  // Reading text after self has disconnected checks that the running callback still has its
  // captures.
  self = listeners.add([&, text](double) {
    self.disconnect();
    victim.disconnect();
    if (!added.connected()) added = listeners.add([&](double) { heard.emplace_back("added"); });
    heard.push_back(*text);
  });
  victim = listeners.add([&](double) { heard.emplace_back("victim"); });
  text.reset();
  // The victim is disconnected before its turn and stays silent, and the listener added meanwhile
  // hears only the next delivery.
  listeners.deliver(1);
  EXPECT_EQ(heard, std::vector<std::string>{"self"});
  listeners.deliver(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"self", "added"}));
  victim.disconnect();  // already gone: nothing
}

}  // namespace
}  // namespace platform
