#pragma once

#include <map>
#include <vector>

#include "platform/display.hpp"

namespace platform {

// Delivers touches to display objects: the captured object for a captured touch id, otherwise
// from the top-most object under the point downwards until a handler returns true. Objects
// without a handler let touches through; a modal group lets nothing through.
class TouchDispatcher {
 public:
  explicit TouchDispatcher(Stage& stage) : stage_(stage) {}
  void dispatch(TouchPhase phase, int id, double x, double y, double timeMs);
  // Every later event of touch `id` goes to `object` until released (null releases).
  void setFocus(DisplayObject* object, int id);
  DisplayObject* focus(int id) const;

 private:
  bool deliverTo(DisplayObject& object, TouchEvent& event);
  // Objects under the point that may take the touch, top-most first; stops below a modal group.
  void collect(DisplayObject& object, double x, double y, std::vector<Ref<DisplayObject>>& out, bool& blocked);
  Stage& stage_;
  std::map<int, Ref<DisplayObject>> focus_;
  std::map<int, Point> starts_;
};

}  // namespace platform
