#pragma once

#include "platform/clock.hpp"

namespace platform {

// Which game frames are due at a real time. Frame n is due at n * 1000 / 30 ms of game time,
// so a recorded game replays frame for frame. A loop that fell behind runs a few frames before
// its next picture; beyond that bound the lag is dropped (a suspended laptop replays nothing).
// Time the backend reports as suspended (a hidden page, a minimised window) is dropped whole.
// The frames from `first` up to, not including, end().
struct FrameRange {
  int first = 1;
  int count = 0;
  bool empty() const { return count == 0; }
  int end() const { return first + count; }
};

class FrameSchedule {
 public:
  explicit FrameSchedule(int maxCatchUp = 5) : maxCatchUp_(maxCatchUp) {}
  // The frames to run now, in order; `realMs` is real time since the loop started. A range, not a
  // list: the headless runner asks once a frame, and allocating each time would show.
  FrameRange due(double realMs);
  // The frames due before `realMs` up to frame `last`, all of them however many: frames in which
  // nothing can happen are run, never dropped as lag, so the game counts them as it always does.
  // One due at `realMs` itself is left to due(), after the input that came at that moment.
  FrameRange dueThrough(double realMs, int last);
  // The real time frame `n` is due at, if nothing is dropped before it.
  double dueAt(int n) const { return frameTime(n) + dropped_; }
  // Real ms until the next frame is due (0 when it already is).
  double untilNext(double realMs) const;
  // The real time the next frame is due at.
  double nextDue() const { return frameTime(next_) + dropped_; }
  int next() const { return next_; }

  // Game time stands still from `realMs` until resume(): nothing is due meanwhile, and the
  // pause is not caught up afterwards. Repeated calls change nothing.
  void suspend(double realMs);
  void resume(double realMs);
  bool suspended() const { return suspended_; }

 private:
  int maxCatchUp_;
  int next_ = 1;  // start-up ran at time 0
  double dropped_ = 0;
  bool suspended_ = false;
  double suspendedAt_ = 0;
};

}  // namespace platform
