#pragma once

#include <ostream>
#include <string>

#include "platform/app.hpp"

namespace launcher {

// Rounds the screen's size and insets to hundredths, as a script writes them, so that a run and
// the replay of its recording lay out the same.
void roundForScript(platform::DeviceProfile& profile);

// Writes what a person did in the window as a script that replays it headless, frame for frame:
// a header with the seed and the screen, then the input of each frame, with "frames N" between.
// Each line is flushed as it is written, and the frames run are written at least every second,
// so a run that crashes or is killed leaves a script that replays to about where it stopped.
class Recorder {
 public:
  // `lang`: the language played in, written so the replay shows the same texts; empty for English.
  Recorder(std::ostream& out, const platform::DeviceProfile& profile, unsigned seed, const std::string& lang = "");
  // Input delivered in frame `frame`.
  void input(const platform::Input& input, int frame);
  void frameRan(int frame);
  // Runs the frames after the last input, so the replay ends where the game did.
  void finish();

 private:
  void catchUp(int uptoFrame);
  std::ostream& out_;
  int written_ = 0;  // frames the script has run so far
  int last_ = 0;     // the last frame the game ran
};

}  // namespace launcher
