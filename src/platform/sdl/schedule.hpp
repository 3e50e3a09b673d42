#pragma once

#include <vector>

namespace platform::sdl {

// Which game frames are due at a real time. Frame n is due at n * 1000 / 30 ms of game time,
// so a recorded game replays frame for frame. A loop that fell behind runs a few frames before
// its next picture; beyond that bound the lag is dropped (a suspended laptop replays nothing).
class FrameSchedule {
 public:
  explicit FrameSchedule(int maxCatchUp = 5) : maxCatchUp_(maxCatchUp) {}
  // The frames to run now, in order; `realMs` is real time since the loop started.
  std::vector<int> due(double realMs);
  // Real ms until the next frame is due (0 when it already is).
  double untilNext(double realMs) const;
  int next() const { return next_; }

 private:
  int maxCatchUp_;
  int next_ = 1;  // start-up ran at time 0
  double dropped_ = 0;
};

}  // namespace platform::sdl
