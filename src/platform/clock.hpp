#pragma once

namespace platform {

// The time of the frame being run, in ms since start. Set by the loop, read by every facility;
// the engine never reads a real clock.
class Clock {
 public:
  double now() const { return now_; }
  int frame() const { return frame_; }
  void set(int frame, double nowMs) {
    frame_ = frame;
    now_ = nowMs;
  }

 private:
  int frame_ = 0;
  double now_ = 0;
};

// Frame n of a 30 fps run starts at n * 1000 / 30 ms, computed from n so it never drifts.
constexpr int framesPerSecond = 30;
constexpr double frameTime(int n) { return n * 1000.0 / framesPerSecond; }
// Due times are compared with this tolerance, so 500 ms is reached on frame 15 exactly.
constexpr double timeTolerance = 1e-6;

}  // namespace platform
