/*
 * Turns real time into numbered game frames by subtracting the total dropped so far, which grows
 * both when lag passes the catch-up bound and when a suspension ends.
 */
#include "platform/schedule.hpp"

#include <algorithm>

namespace platform {

FrameRange FrameSchedule::due(double realMs) {
  FrameRange frames{next_, 0};
  if (suspended_) return frames;
  double game = realMs - dropped_;
  // With a bound of 5 and a first call at 1000 ms, frames 1 to 5 run, dropped_ becomes about 833,
  // and frame 6 falls due near 1033.
  while (frameTime(next_) <= game + timeTolerance && frames.count < maxCatchUp_) {
    ++next_;
    ++frames.count;
  }
  // Still behind after the bound: the next frame is due a frame from now, not at once.
  if (frameTime(next_) <= game + timeTolerance) dropped_ += game - frameTime(next_ - 1);
  return frames;
}

FrameRange FrameSchedule::dueThrough(double realMs, int last) {
  FrameRange frames{next_, 0};
  if (suspended_) return frames;
  const double game = realMs - dropped_;
  while (next_ <= last && frameTime(next_) < game - timeTolerance) {
    ++next_;
    ++frames.count;
  }
  return frames;
}

double FrameSchedule::untilNext(double realMs) const { return std::max(0.0, frameTime(next_) - (realMs - dropped_)); }

void FrameSchedule::suspend(double realMs) {
  if (suspended_) return;
  suspended_ = true;
  suspendedAt_ = realMs;
}

void FrameSchedule::resume(double realMs) {
  if (!suspended_) return;
  suspended_ = false;
  dropped_ += std::max(0.0, realMs - suspendedAt_);
}

}  // namespace platform
