#include "platform/sdl/schedule.hpp"

#include <algorithm>

#include "platform/clock.hpp"

namespace platform::sdl {

std::vector<int> FrameSchedule::due(double realMs) {
  std::vector<int> frames;
  double game = realMs - dropped_;
  while (frameTime(next_) <= game + timeTolerance && static_cast<int>(frames.size()) < maxCatchUp_) {
    frames.push_back(next_++);
  }
  // Still behind after the bound: the next frame is due a frame from now, not at once.
  if (frameTime(next_) <= game + timeTolerance) dropped_ += game - frameTime(next_ - 1);
  return frames;
}

double FrameSchedule::untilNext(double realMs) const { return std::max(0.0, frameTime(next_) - (realMs - dropped_)); }

}  // namespace platform::sdl
