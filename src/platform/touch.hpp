#pragma once

#include <map>
#include <vector>

#include "platform/display.hpp"

namespace platform {

// Hears the touches of the display object that holds it as its `touchListener`, and lives as long
// as that object: a widget with a state of its own (a button) needs no other owner. touch()
// returns true when the touch is handled.
class TouchListener {
 public:
  virtual ~TouchListener() = default;
  virtual bool touch(TouchEvent& event) = 0;
};

// Delivers touches to display objects: the captured object for a captured touch id, otherwise
// from the top-most object under the point downwards until a handler or listener returns true.
// An object's handler, when it has one, is called instead of its listener. Objects with neither
// let touches through; a modal group lets nothing through.
//
// A modal layer that comes up above a captured object (the alert, an advert, an overlay) takes
// the touch from it, as a phone's dialog does: the object hears "cancelled" at a point outside
// everything, so no press completes beneath the layer, and the rest of that touch goes nowhere.
// That happens at the touch's next event, or at the end of the frame the layer came up in
// (takeCovered), whichever is first: a finger held still is taken too.
class TouchDispatcher {
 public:
  explicit TouchDispatcher(Stage& stage) : stage_(stage) {}
  void dispatch(TouchPhase phase, int id, double x, double y, double timeMs);
  // Takes away every captured touch that a modal layer now covers; once a frame, after its handlers.
  void takeCovered(double timeMs);
  // Every later event of touch `id` goes to `object` until released (null releases).
  void setFocus(DisplayObject* object, int id);
  DisplayObject* focus(int id) const;
  // The object a touch beginning at (x, y) would reach first, or null.
  DisplayObject* firstTaker(double x, double y) const;

 private:
  bool deliverTo(DisplayObject& object, TouchEvent& event);
  bool covered(const DisplayObject& captor) const;
  // The captor hears "cancelled" outside everything; later events of the touch go nowhere
  // unless `ends` (the touch is over anyway).
  void takeAway(DisplayObject& captor, TouchEvent event, bool ends);
  // Objects under the point that may take the touch, top-most first; stops below a modal group.
  static void collect(DisplayObject& object, double x, double y, std::vector<Ref<DisplayObject>>& out, bool& blocked);
  Stage& stage_;
  std::map<int, Ref<DisplayObject>> focus_;
  std::map<int, Point> starts_;
  std::map<int, bool> takenAway_;  // touches a modal layer took from their captor
};

// A point that lies outside every object, where a touch taken away is said to end.
inline constexpr double outsideEverything = -1e9;

}  // namespace platform
