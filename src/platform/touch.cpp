#include "platform/touch.hpp"

#include <utility>

namespace platform {

namespace {

bool hearsTouches(const DisplayObject& object) { return object.touchHandler || object.touchListener; }

// Whether an object may take a touch at (x, y), leaving aside its parents.
bool takesPoint(const DisplayObject& object, double x, double y) {
  return hearsTouches(object) && (object.visible || object.isHitTestable) && object.contentBounds().contains(x, y);
}

// Its parents let touches through to it: each is visible, or invisible but hit-testable.
bool reachable(const DisplayObject& object) {
  for (const Group* p = object.parent(); p; p = p->parent()) {
    if (!p->visible && !p->isHitTestable) return false;
  }
  return true;
}

// Whether a visible modal group is drawn above `object` without containing it.
bool coveredByModal(const DisplayObject& node, const DisplayObject& object, bool& passed) {
  // The captor itself may be hidden (a button's rectangle that keeps taking touches).
  if (&node == &object) {
    passed = true;
    return false;
  }
  if (!node.visible) return false;
  const auto* group = as<Group>(&node);
  if (!group) return false;
  if (passed && group->modal) return true;
  for (const auto& child : group->children())
    if (coveredByModal(*child, object, passed)) return true;
  return false;
}

// The top-most visible modal group, the floor a touch stops at (as collect() walks), or null.
Group* topModal(DisplayObject& object) {
  if (!object.visible && !object.isHitTestable) return nullptr;
  auto* group = as<Group>(&object);
  if (!group) return nullptr;
  const auto& children = group->children();
  for (std::size_t i = children.size(); i-- > 0;)
    if (Group* found = topModal(*children[i])) return found;
  return group->modal && group->visible ? group : nullptr;
}

}  // namespace

void TouchDispatcher::dispatch(TouchPhase phase, int id, double x, double y, double timeMs) {
  if (phase == TouchPhase::began || starts_.find(id) == starts_.end()) starts_[id] = {x, y};
  TouchEvent event;
  event.phase = phase;
  event.id = id;
  event.x = x;
  event.y = y;
  event.xStart = starts_[id].x;
  event.yStart = starts_[id].y;
  event.time = timeMs;

  const bool ends = phase == TouchPhase::ended || phase == TouchPhase::cancelled;
  if (phase == TouchPhase::began) {
    takenAway_.erase(id);
    origins_.erase(id);
  }
  if (takenAway_.count(id) != 0) {
    if (ends) takenAway_.erase(id);
    starts_.erase(id);
    return;
  }

  DisplayObject* captured = captor(id);
  if (stale(id, captured)) {
    takeAway(captured, event, ends);
    return;
  }
  // A touch first heard here (its "began", or whatever came first) began on what is shown now.
  Origin* origin = nullptr;
  if (!ends && origins_.find(id) == origins_.end()) {
    origin = &origins_[id];
    origin->screen = screen();
    Group* layer = topModal(stage_);
    origin->onLayer = layer != nullptr;
    origin->layer = Ref<Group>(layer);
  }
  if (captured) {
    if (origin) origin->anchor = Ref<DisplayObject>(captured);
    deliverTo(*captured, event);
  } else {
    // Candidates are gathered first: handlers may add, remove or move objects as they run.
    std::vector<Ref<DisplayObject>> candidates;
    bool blocked = false;
    collect(stage_, x, y, candidates, blocked);
    for (const auto& candidate : candidates) {
      DisplayObject* object = candidate.get();
      if (!object || !takesPoint(*object, x, y) || !reachable(*object)) continue;
      // The first object reached, before any handler has run.
      if (origin) origin->anchor = Ref<DisplayObject>(object);
      origin = nullptr;
      if (deliverTo(*object, event)) break;
    }
  }

  if (ends) {
    captors_.erase(id);
    starts_.erase(id);
    origins_.erase(id);
  }
}

DisplayObject* TouchDispatcher::firstTaker(double x, double y) const {
  std::vector<Ref<DisplayObject>> candidates;
  bool blocked = false;
  collect(stage_, x, y, candidates, blocked);
  for (const auto& candidate : candidates)
    if (reachable(*candidate)) return candidate.get();
  return nullptr;
}

void TouchDispatcher::takeStale(double timeMs) {
  // Gathered first: a cancel handler may capture, release or remove objects.
  std::vector<int> ids;
  for (const auto& [id, origin] : origins_) ids.push_back(id);
  for (const auto& [id, held] : captors_)
    if (origins_.count(id) == 0) ids.push_back(id);
  for (const int id : ids) {
    DisplayObject* held = captor(id);
    if (!stale(id, held)) continue;
    TouchEvent event;
    event.id = id;
    event.time = timeMs;
    auto start = starts_.find(id);
    if (start != starts_.end()) {
      event.xStart = start->second.x;
      event.yStart = start->second.y;
    }
    takeAway(held, event, false);
  }
}

bool TouchDispatcher::covered(const DisplayObject& captor) const {
  bool passed = false;
  return coveredByModal(stage_, captor, passed);
}

bool TouchDispatcher::stale(int id, const DisplayObject* captor) const {
  if (captor && covered(*captor)) return true;
  auto it = origins_.find(id);
  if (it == origins_.end()) return false;
  const Origin& origin = it->second;
  if (origin.screen != screen()) return true;
  const Group* layer = origin.layer.get();
  if (origin.onLayer && (!layer || !layer->visible)) return true;
  if (const DisplayObject* anchor = origin.anchor.get()) {
    bool passed = false;
    if (coveredByModal(stage_, *anchor, passed)) return true;
    if (passed) return false;
  }
  // What it began on has gone (a matched card) or is out of sight: any modal layer above the
  // floor it began on covers it.
  if (layer) return covered(*layer);
  return topModal(stage_) != nullptr;
}

void TouchDispatcher::takeAway(DisplayObject* captor, TouchEvent event, bool ends) {
  const int id = event.id;
  event.phase = TouchPhase::cancelled;
  event.x = event.y = outsideEverything;
  captors_.erase(id);
  origins_.erase(id);
  if (captor) deliverTo(*captor, event);
  captors_.erase(id);
  if (!ends) takenAway_[id] = true;
  starts_.erase(id);
  takenAwaySignal_.emit(id);
}

void TouchDispatcher::collect(DisplayObject& object, double x, double y, std::vector<Ref<DisplayObject>>& out,
                              bool& blocked) {
  if (blocked || (!object.visible && !object.isHitTestable)) return;
  auto* group = as<Group>(&object);
  if (group) {
    const auto& children = group->children();
    for (std::size_t i = children.size(); i-- > 0 && !blocked;) {
      DisplayObject& child = *children[i];
      // Most of the tree is leaves that hear nothing (stars, labels, faces): no call for them.
      if (child.kind() != DisplayKind::group && !hearsTouches(child)) continue;
      collect(child, x, y, out, blocked);
    }
    if (blocked) return;
  }
  if (takesPoint(object, x, y)) out.emplace_back(&object);
  // A modal layer is the floor: nothing beneath it hears the touch.
  if (group && group->modal && group->visible) blocked = true;
}

bool TouchDispatcher::deliverTo(DisplayObject& object, TouchEvent& event) {
  if (!hearsTouches(object)) return false;
  // Copies, so a handler may change its event or replace itself without touching the next one,
  // and a listener that lets go of itself (or whose object goes) lives to the end of its call.
  TouchEvent copy = event;
  copy.target = &object;
  if (object.touchHandler) {
    TouchHandler handler = object.touchHandler;
    return handler(copy);
  }
  std::shared_ptr<TouchListener> listener = object.touchListener;
  return listener->touch(copy);
}

void TouchDispatcher::capture(DisplayObject* object, int id) {
  if (object) {
    captors_[id] = Ref<DisplayObject>(object);
  } else {
    captors_.erase(id);
  }
}

DisplayObject* TouchDispatcher::captor(int id) const {
  auto it = captors_.find(id);
  return it == captors_.end() ? nullptr : it->second.get();
}

}  // namespace platform
