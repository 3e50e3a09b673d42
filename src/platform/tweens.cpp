#include "platform/tweens.hpp"

#include <algorithm>
#include <iterator>

namespace platform {

namespace {

// The five properties a tween can move, in the order of Running::from.
double* property(DisplayObject& object, int i) {
  switch (i) {
    case 0:
      return &object.x;
    case 1:
      return &object.y;
    case 2:
      return &object.xScale;
    case 3:
      return &object.yScale;
    default:
      return &object.alpha;
  }
}

const std::optional<double>& target(const Tween& tween, int i) {
  switch (i) {
    case 0:
      return tween.x;
    case 1:
      return tween.y;
    case 2:
      return tween.xScale;
    case 3:
      return tween.yScale;
    default:
      return tween.alpha;
  }
}

constexpr int propertyCount = 5;

}  // namespace

TweenHandle Tweens::to(DisplayObject& object, Tween tween) { return {anchor_, start(object, std::move(tween))}; }

void Tweens::toDetached(DisplayObject& object, Tween tween) { start(object, std::move(tween)); }

std::uint64_t Tweens::start(DisplayObject& object, Tween tween) {
  if (!tween.easing) tween.easing = easing::linear;
  const std::uint64_t id = nextId_++;
  running_.push_back(Running{id, Ref<DisplayObject>(&object), std::move(tween), clock_.now()});
  return id;
}

void Tweens::cancelEntry(std::uint64_t id) {
  for (auto& r : running_)
    if (r.id == id) r.cancelled = true;
  if (!stepping_) prune();
}

bool Tweens::holdsEntry(std::uint64_t id) const {
  return std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return r.id == id && !r.cancelled; });
}

void Tweens::cancelAll() {
  for (auto& r : running_) r.cancelled = true;
  if (!stepping_) prune();
}

std::size_t Tweens::runningCount() const {
  return static_cast<std::size_t>(
      std::count_if(running_.begin(), running_.end(), [](const Running& r) { return !r.cancelled; }));
}

void Tweens::prune() {
  // A completion may own a handle that cancels another tween as it goes: the gone leave the
  // list before they are destroyed, and what they cancel is pruned by the same loop.
  if (pruning_) return;
  pruning_ = true;
  const auto gone = [](const Running& r) { return r.cancelled; };
  while (std::any_of(running_.begin(), running_.end(), gone)) {
    const auto kept =
        std::stable_partition(running_.begin(), running_.end(), [](const Running& r) { return !r.cancelled; });
    std::vector<Running> leaving(std::make_move_iterator(kept), std::make_move_iterator(running_.end()));
    running_.erase(kept, running_.end());
  }
  pruning_ = false;
}

void Tweens::step() {
  const double now = clock_.now();
  // A completion may call step() again; only the outermost call prunes, so the indices of the
  // outer loop stay valid.
  const bool outer = !stepping_;
  stepping_ = true;
  // Tweens started by a completion begin stepping next frame. Indices, not references: a
  // completion may append and so move the vector.
  const std::size_t count = running_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (running_[i].cancelled) continue;
    DisplayObject* object = running_[i].object.get();
    if (!object) {
      running_[i].cancelled = true;  // its object left the stage: dropped without completion
      continue;
    }
    Running& r = running_[i];
    const double elapsed = now - r.startMs;
    if (!r.begun) {
      if (elapsed + timeTolerance < r.tween.delay) continue;
      // Start values are read once the delay has passed, so changes made to the object meanwhile
      // are kept.
      for (int p = 0; p < propertyCount; ++p) r.from[p] = *property(*object, p);
      r.begun = true;
    }
    const double active = elapsed - r.tween.delay;
    // A zero duration ends here, before the division below.
    if (active + timeTolerance >= r.tween.time) {
      for (int p = 0; p < propertyCount; ++p)
        if (const auto& to = target(r.tween, p)) *property(*object, p) = *to;
      // Marked finished and the callback moved out first: onComplete may call to(), whose
      // push_back can reallocate running_ and leave r dangling.
      r.cancelled = true;
      auto onComplete = std::move(r.tween.onComplete);
      if (onComplete) onComplete(*object);
      continue;
    }
    const double u = std::clamp(active / r.tween.time, 0.0, 1.0);
    // With delay 100, time 400 and 300 ms elapsed, active is 200 and u 0.5; linear easing takes a
    // property from 10 to 30 through 20.
    const double k = r.tween.easing(u);
    for (int p = 0; p < propertyCount; ++p)
      if (const auto& to = target(r.tween, p)) *property(*object, p) = r.from[p] + (*to - r.from[p]) * k;
  }
  if (outer) {
    stepping_ = false;
    prune();
  }
}

}  // namespace platform
