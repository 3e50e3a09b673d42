#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/keys.hpp"
#include "platform/touch.hpp"

namespace platform {

class SceneManager;

// The touch id of a press by keyboard; no finger, mouse or script touch has it.
inline constexpr int keyboardTouchId = 0;

// A touch that a key asks for, at a point in content units.
struct KeyTap {
  TouchPhase phase;
  double x;
  double y;
};

// Play by keyboard, as one more kind of finger. The arrow keys move a focus ring to the nearest
// target in that direction, Tab and Shift+Tab go through the targets in reading order (rows top
// to bottom, each left to right, wrapping round); Enter or Space presses the one in focus: key
// down begins a touch at its centre and key up ends it there, so a press is exactly a tap, with
// every rule a tap has.
//
// A target is an object marked `focusable` that a touch beginning at its centre, on the visible
// screen, would reach first: what a modal layer covers is no target, so the alert and the advert
// keep the ring on their own buttons. The ring never shows until a key is used, and any touch
// hides it again; the next key shows it where it was, or on the first target when that is gone
// or covered. When the object in focus leaves (a matched card), the ring goes to the nearest
// target of the same screen; when a layer that took the focus goes (the alert), it returns to
// what it had before. A new screen waits for a key, unless one came while nothing could take the
// ring (a screen sliding in): then the ring comes with the screen, on its first target.
//
// The ring is drawn above everything, alert included, and made only once a key has shown it, so
// a run without these keys draws, dumps and traces as it always has.
class KeyFocus {
 public:
  KeyFocus(Stage& stage, const TouchDispatcher& touch, const SceneManager& scenes, const Device& device)
      : stage_(stage), touch_(touch), scenes_(scenes), device_(device) {}

  // The key's effect, after the key listeners heard it: a tap to dispatch, when it presses.
  std::optional<KeyTap> key(const KeyEvent& event);
  // A finger or the mouse is in use.
  void touched() {
    shown_ = false;
    waiting_ = false;
  }
  // Once a frame, after its handlers: the ring follows its object or moves on when it went.
  void update();

  // What the ring may go to now, in reading order.
  std::vector<DisplayObject*> targets() const;
  DisplayObject* focused() const { return focus_.get(); }
  bool ringShown() const;

 private:
  bool isTarget(const DisplayObject& object, const Bounds& visible) const;
  void collectTargets(const DisplayObject& object, const Bounds& visible, std::vector<DisplayObject*>& out) const;
  std::string screen() const;
  void focusOn(DisplayObject* object);
  void remember(DisplayObject* covered);
  // The latest remembered object that the keys can reach again, if any.
  DisplayObject* uncovered(const std::vector<DisplayObject*>& list);
  void placeRing(DisplayObject* object);

  static constexpr std::size_t maxCovered = 8;  // layers over layers; more are forgotten

  Stage& stage_;
  const TouchDispatcher& touch_;
  const SceneManager& scenes_;
  const Device& device_;
  bool shown_ = false;
  bool waiting_ = false;  // a key came while nothing could take the ring
  Ref<DisplayObject> focus_;
  std::vector<Ref<DisplayObject>> covered_;  // what had the focus before each layer over it took it
  std::optional<Point> last_;                // the centre of what had the focus, on screen_
  std::string screen_;
  int shiftsHeld_ = 0;
  std::string pressKey_;  // the key whose press is down
  Point pressAt_;
  Ref<Group> ring_;
};

}  // namespace platform
