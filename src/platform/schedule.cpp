#include "platform/schedule.hpp"

#include <algorithm>

namespace platform {

std::vector<int> FrameSchedule::due(double realMs) {
  std::vector<int> frames;
  if (suspended_) return frames;
  double game = realMs - dropped_;
  while (frameTime(next_) <= game + timeTolerance && static_cast<int>(frames.size()) < maxCatchUp_) {
    frames.push_back(next_++);
  }
  // Still behind after the bound: the next frame is due a frame from now, not at once.
  if (frameTime(next_) <= game + timeTolerance) dropped_ += game - frameTime(next_ - 1);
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
