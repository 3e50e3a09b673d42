#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/easing.hpp"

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

struct TweenHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Advanced once per frame. Each property goes from its value when the delay has passed to its
// target; on the first frame whose elapsed time reaches the duration every property is set
// exactly to its target and onComplete runs once. A tween whose object has left the display
// tree stops without completion.
class Tweens {
 public:
  explicit Tweens(const Clock& clock) : clock_(clock) {}
  TweenHandle to(DisplayObject& object, Tween tween);
  void cancel(TweenHandle handle);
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
  const Clock& clock_;
  void prune();
  std::vector<Running> running_;  // finished and cancelled ones are pruned after a step
  std::uint64_t nextId_ = 1;
  bool stepping_ = false;
};

}  // namespace platform
