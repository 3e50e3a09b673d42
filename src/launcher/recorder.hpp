#pragma once

#include <ostream>
#include <string>

#include "platform/app.hpp"

namespace launcher {

// Writes what a person did in the window as a script that replays it headless, frame for frame:
// a header with the seed and the screen, then the input of each frame, with "frames N" between.
class Recorder {
 public:
  Recorder(std::ostream& out, const platform::DeviceProfile& profile, unsigned seed);
  // Input delivered in frame `frame`.
  void input(const platform::Input& input, int frame);
  void frameRan(int frame) { last_ = frame; }
  // Runs the frames after the last input, so the replay ends where the game did.
  void finish();

 private:
  void catchUp(int uptoFrame);
  std::ostream& out_;
  int written_ = 0;  // frames the script has run so far
  int last_ = 0;     // the last frame the game ran
};

}  // namespace launcher
