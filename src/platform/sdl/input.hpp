#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/letterbox.hpp"

union SDL_Event;

namespace platform::sdl {

// A key's name as the game, scripts and recordings know it, from its SDL keycode: lowercase
// letters and digits only, one name for keys that do the same (either shift, Return and the
// keypad's Enter, a keypad digit and the digit); empty for a key with no sensible name.
std::string keyName(std::int32_t sym);

// Turns SDL's events into the engine's input: the mouse's left button is touch 1, each finger on
// a touch screen a touch from 2 up, all in content units; every key by its
// name (keyName). Mouse events SDL makes up from fingers are dropped, or a tap would press twice.
class InputMapper {
 public:
  // What the window itself must do about an event.
  struct Result {
    std::vector<Input> inputs;
    bool quit = false;
    bool toggleFullscreen = false;
    bool redraw = false;
    // Minimised or hidden: game time stops until the window is shown again, so coming back
    // does not replay the time it was away.
    bool hidden = false;
    bool shown = false;
    bool captureMouse = false;
    bool releaseMouse = false;
  };

  // `box` maps output pixels to content units; `pixelsPerPoint` is output pixels per window
  // coordinate (above 1 on a high-density screen); window size in window coordinates.
  void setGeometry(const LetterboxMapping& box, double pixelsPerPoint, double windowWidth, double windowHeight) {
    box_ = box;
    pixelsPerPoint_ = pixelsPerPoint;
    windowWidth_ = windowWidth;
    windowHeight_ = windowHeight;
  }
  Result map(const SDL_Event& event);
  bool mouseDown() const { return mouseDown_; }

 private:
  Point fromWindow(double x, double y) const;
  TouchInput touch(TouchPhase phase, int id, double windowX, double windowY) const;
  void cancelAll(Result& result);
  LetterboxMapping box_;
  double pixelsPerPoint_ = 1;
  double windowWidth_ = defaultContentSize.width;
  double windowHeight_ = defaultContentSize.height;
  bool mouseDown_ = false;
  Point mouseAt_;
  struct Finger {
    int id;
    Point at;  // window coordinates
  };
  std::map<std::int64_t, Finger> fingers_;
};

}  // namespace platform::sdl
