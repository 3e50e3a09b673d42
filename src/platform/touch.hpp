#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/display.hpp"
#include "platform/signal.hpp"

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
// A touch belongs to the screen it began on. Once that screen has gone (the scene manager's
// screen number changed: a go-to, an overlay shown, hidden or removed), the modal layer it began
// on has gone (the alert or an advert closed), or a modal layer has come up over what it began
// on or over its captor (the alert, an advert), the touch is taken away for everything: its
// captor hears "cancelled" at a point outside everything, so no press completes, and no later
// event of that touch reaches any object, so a lift over the next screen turns no card. That
// happens at the touch's next event, or when the app next calls takeStale (after each input and
// at the end of each frame), whichever is first: a finger held still is taken too. Within its own screen a touch goes
// on as it always has: a card still turns on a lift that began beside it.
class TouchDispatcher {
 public:
  explicit TouchDispatcher(Stage& stage) : stage_(stage) {}
  void dispatch(TouchPhase phase, int id, double x, double y, double timeMs);
  // Takes away every touch whose screen has gone or that a modal layer now covers (App: after
  // each input, and once a frame after its handlers).
  void takeStale(double timeMs);
  // Every later event of touch `id` goes to `object` until released (null releases).
  void capture(DisplayObject* object, int id);
  DisplayObject* captor(int id) const;
  // The object a touch beginning at (x, y) would reach first, or null.
  DisplayObject* firstTaker(double x, double y) const;
  // The number of the screen shown (App asks the scene manager); none: screens never change.
  void setScreen(std::function<std::uint64_t()> screen) { screen_ = std::move(screen); }
  // Observers hear the id of each touch taken away, captured or not (the scene manager's shield
  // forgets a touch it was holding back).
  Connection observeTakenAway(std::function<void(int)> observer) {
    return takenAwaySignal_.connect(std::move(observer));
  }

 private:
  // What a touch began on: the screen's number, the top-most modal layer then shown (if any) and
  // the first object its events reached.
  struct Origin {
    std::uint64_t screen = 0;
    bool onLayer = false;
    Ref<Group> layer;
    Ref<DisplayObject> anchor;
  };
  bool deliverTo(DisplayObject& object, TouchEvent& event);
  bool covered(const DisplayObject& captor) const;
  // Whether touch `id` no longer belongs to what is shown.
  bool stale(int id, const DisplayObject* captor) const;
  // The captor (if any) hears "cancelled" outside everything; later events of the touch go
  // nowhere unless `ends` (the touch is over anyway).
  void takeAway(DisplayObject* captor, TouchEvent event, bool ends);
  std::uint64_t screen() const { return screen_ ? screen_() : 0; }
  // Objects under the point that may take the touch, top-most first; stops below a modal group.
  static void collect(DisplayObject& object, double x, double y, std::vector<Ref<DisplayObject>>& out, bool& blocked);
  Stage& stage_;
  std::map<int, Ref<DisplayObject>> captors_;
  std::map<int, Point> starts_;
  std::map<int, Origin> origins_;
  std::map<int, bool> takenAway_;  // touches taken away before their end
  std::function<std::uint64_t()> screen_;
  Signal<int> takenAwaySignal_;
};

// A point that lies outside every object, where a touch taken away is said to end.
inline constexpr double outsideEverything = -1e9;

}  // namespace platform
