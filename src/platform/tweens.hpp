#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/easing.hpp"
#include "platform/handle.hpp"

namespace platform {

// A tween as a value: the targets it moves to and how. Every member has an initialiser, so
// designated initialisers may leave any of them out.
struct Tween {
  std::optional<double> x{};
  std::optional<double> y{};
  std::optional<double> xScale{};
  std::optional<double> yScale{};
  std::optional<double> alpha{};
  double time = 500;  // ms
  double delay = 0;   // ms
  easing::Fn easing = easing::linear;
  std::function<void(DisplayObject&)> onComplete{};
};

class Tweens;
// Owns one running tween: cancelled (without completion) when the handle goes or is given
// another; a default one holds nothing.
using TweenHandle = EntryHandle<Tweens>;

// Advanced once per frame. Each property goes from its value when the delay has passed to its
// target; on the first frame whose elapsed time reaches the duration every property is set
// exactly to its target and onComplete runs once. A tween whose object has left the display
// tree stops without completion.
class Tweens {
 public:
  explicit Tweens(const Clock& clock) : clock_(clock) {}
  // Handles find the tweens by address.
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // The tween lasts as long as the handle (or its object on the stage).
  TweenHandle to(DisplayObject& object, Tween tween);
  // A tween nobody holds: it ends with its object or cancelAll(). Only for a completion whose
  // captures outlive the tween (the object it is handed, say).
  void toDetached(DisplayObject& object, Tween tween);
  // Stops every running tween without completions.
  void cancelAll();
  std::size_t runningCount() const;
  void step();

 private:
  struct Running {
    std::uint64_t id;
    Ref<DisplayObject> object;
    Tween tween;
    double startMs;
    bool begun = false;
    double from[5] = {};
    bool cancelled = false;
  };
  friend class EntryHandle<Tweens>;
  std::uint64_t start(DisplayObject& object, Tween tween);
  // Cancelling a finished or cancelled tween does nothing.
  void cancelEntry(std::uint64_t id);
  bool holdsEntry(std::uint64_t id) const;
  const Clock& clock_;
  void prune();
  std::vector<Running> running_;  // finished and cancelled ones are pruned after a step
  std::uint64_t nextId_ = 1;
  bool stepping_ = false;
  bool pruning_ = false;
  const ListAnchor<Tweens> anchor_ = std::make_shared<Tweens* const>(this);  // last: goes first
};

}  // namespace platform
