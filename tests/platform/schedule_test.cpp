#include "platform/schedule.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::FrameRange;
using platform::FrameSchedule;

std::vector<int> numbers(FrameRange r) {
  std::vector<int> n;
  for (int i = r.first; i < r.end(); ++i) n.push_back(i);
  return n;
}

TEST(FrameSchedule, RunsEachFrameAtItsOwnTimeAndCatchesUpWithinABound) {
  FrameSchedule s(5);
  EXPECT_TRUE(s.due(0).empty());
  EXPECT_NEAR(s.untilNext(0), 1000.0 / 30, 1e-9);
  EXPECT_TRUE(s.due(33).empty());
  EXPECT_EQ(numbers(s.due(1000.0 / 30)), std::vector<int>{1});
  EXPECT_EQ(numbers(s.due(110)), (std::vector<int>{2, 3}));  // 66.7 and 100 ms
  EXPECT_NEAR(s.untilNext(110), 1000.0 * 4 / 30 - 110, 1e-9);
  // Ten seconds asleep: five frames, then the rest of the lag is dropped.
  EXPECT_EQ(numbers(s.due(10110)), (std::vector<int>{4, 5, 6, 7, 8}));
  EXPECT_NEAR(s.untilNext(10110), 1000.0 / 30, 1e-9);
  EXPECT_TRUE(s.due(10120).empty());
  EXPECT_EQ(numbers(s.due(10110 + 1000.0 / 30)), std::vector<int>{9});
}

TEST(FrameSchedule, ThirtyFramesASecondOverAMinute) {
  FrameSchedule s;
  int frames = 0;
  for (int ms = 0; ms <= 60000; ms += 7) frames += s.due(ms).count;
  EXPECT_EQ(frames, 1799);  // frame 1800 is due at 60000 ms; the last look is at 59997 ms
  EXPECT_EQ(s.next(), 1800);
}

}  // namespace
