/*
 * Moves a focus ring among display objects by key and turns a press into a touch at the focused
 * object's centre. key() and update() each collect the reachable targets afresh from the stage,
 * check the focused object against that list, then place the ring. focusOn() stores the object's
 * centre and screen beside it, so update() can still pick a neighbour once the object is gone.
 * Objects that lose the focus to a covering layer go on a stack, which key() pushes to and
 * update() takes from.
 */
#include "platform/focus.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/scenes.hpp"

namespace platform {

namespace {

// With bars centred 8 units out, the dark edge spans 3 to 13 units from the object and the bright
// middle 5.5 to 10.5.
constexpr double ringGap = 8;     // between the object's edge and the ring's middle
constexpr double ringOuter = 10;  // dark edge, so the ring shows on light and dark alike
constexpr double ringInner = 5;   // bright middle
constexpr Color ringDark{30, 30, 60};
constexpr Color ringBright{255, 255, 255};

Point centreOf(const DisplayObject& object) {
  const Bounds b = object.contentBounds();
  return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

// The null test lets callers pass a focus whose object has gone.
bool holds(const std::vector<DisplayObject*>& list, const DisplayObject* object) {
  return object && std::find(list.begin(), list.end(), object) != list.end();
}

// Rows top to bottom, each left to right. A row is what lies level with its first object.
std::vector<DisplayObject*> readingOrder(std::vector<DisplayObject*> list) {
  auto byY = [](DisplayObject* a, DisplayObject* b) {
    Point pa = centreOf(*a);
    Point pb = centreOf(*b);
    return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
  };
  std::stable_sort(list.begin(), list.end(), byY);
  auto rowStart = list.begin();
  while (rowStart != list.end()) {
    // The first object's bottom edge bounds the whole row: if it spans y 0 to 40, a centre at 35
    // joins the row and one at 45 starts the next. An object's own centre is not below its bottom,
    // so each pass takes at least one object and the loop ends.
    const double rowBottom = (*rowStart)->contentBounds().yMax;
    auto rowEnd = std::find_if(rowStart, list.end(), [&](DisplayObject* o) { return centreOf(*o).y > rowBottom; });
    std::stable_sort(rowStart, rowEnd,
                     [](DisplayObject* a, DisplayObject* b) { return centreOf(*a).x < centreOf(*b).x; });
    rowStart = rowEnd;
  }
  return list;
}

// The nearest target that lies the way (dx, dy) points, straight lines counting for more than
// slanted ones; null when none does.
DisplayObject* toward(const std::vector<DisplayObject*>& list, const DisplayObject& from, double dx, double dy) {
  const Point c = centreOf(from);
  DisplayObject* best = nullptr;
  double bestScore = std::numeric_limits<double>::infinity();
  for (DisplayObject* o : list) {
    if (o == &from) continue;
    const Point p = centreOf(*o);
    const double along = (p.x - c.x) * dx + (p.y - c.y) * dy;
    // Drops what lies behind or level with the start, which would otherwise win with a tiny or
    // negative score.
    if (along < 1) continue;
    const double across = std::abs((p.x - c.x) * dy - (p.y - c.y) * dx);
    // A target 100 ahead and 0 aside scores 100 and beats one 60 ahead and 30 aside, which scores
    // 120. On a tie the earlier in the list stays.
    const double score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = o;
    }
  }
  return best;
}

DisplayObject* nearest(const std::vector<DisplayObject*>& list, Point at) {
  DisplayObject* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (DisplayObject* o : list) {
    const Point p = centreOf(*o);
    const double d = std::hypot(p.x - at.x, p.y - at.y);
    if (d < bestDistance) {
      bestDistance = d;
      best = o;
    }
  }
  return best;
}

}  // namespace

bool KeyFocus::isTarget(const DisplayObject& object, const Bounds& visible) const {
  const Point c = centreOf(object);
  return visible.contains(c.x, c.y) && touch_.firstTaker(c.x, c.y) == &object;
}

void KeyFocus::collectTargets(const DisplayObject& object, const Bounds& visible,
                              std::vector<DisplayObject*>& out) const {
  // Skips the ring with all its bars, so it can't become a target itself.
  if (&object == ring_.get()) return;
  // The walk reads through const references, but stage_ is held as non-const, so casting back is
  // allowed. A group's children are visited whether or not the group itself qualifies.
  if (object.focusable && isTarget(object, visible)) out.push_back(const_cast<DisplayObject*>(&object));
  if (const auto* group = as<Group>(&object))
    for (const auto& child : group->children()) collectTargets(*child, visible, out);
}

std::vector<DisplayObject*> KeyFocus::targets() const {
  const ScreenEdges e = device_.edges();
  std::vector<DisplayObject*> out;
  collectTargets(stage_, Bounds{e.left, e.top, e.right, e.bottom}, out);
  return readingOrder(std::move(out));
}

// The line break keeps the two names apart: "ab" with "c" must not equal "a" with "bc".
std::string KeyFocus::screen() const { return scenes_.currentScene() + "\n" + scenes_.currentOverlay(); }

bool KeyFocus::ringShown() const {
  const Group* ring = ring_.get();
  return ring && ring->visible;
}

// Null clears the focus but leaves last_ and screen_ as they were.
void KeyFocus::focusOn(DisplayObject* object) {
  focus_ = Ref<DisplayObject>(object);
  if (object) {
    last_ = centreOf(*object);
    screen_ = screen();
  }
}

std::optional<KeyTap> KeyFocus::key(const KeyEvent& event) {
  const std::string& name = event.keyName;
  const bool down = event.phase == KeyPhase::down;
  if (name == "shift") {
    // A count, so two downs and one up still read as held; the clamp stops a stray up from going
    // below zero.
    shiftsHeld_ = std::max(0, shiftsHeld_ + (down ? 1 : -1));
    return std::nullopt;
  }
  const bool press = name == "enter" || name == "space";
  const bool moves = name == "up" || name == "down" || name == "left" || name == "right" || name == "tab";
  if (!press && !moves) return std::nullopt;
  // Handled before the targets are looked at, so a press that began also ends when its object has
  // gone or been covered meanwhile. It ends at the stored point, even if the object moved.
  if (!down) {
    if (!press || name != pressKey_) return std::nullopt;
    pressKey_.clear();
    return KeyTap{TouchPhase::ended, pressAt_.x, pressAt_.y};
  }

  const auto list = targets();
  DisplayObject* current = focus_.get();
  if (!holds(list, current)) {
    // The first key on a screen, or over a layer, only shows where the ring is.
    shown_ = true;
    if (list.empty()) {
      waiting_ = true;  // a screen on its way: the ring comes with it
      return std::nullopt;
    }
    // Here the object still exists but can't be reached, so it is kept for the time when the layer
    // over it goes.
    if (current) remember(current);
    focusOn(list.front());
    placeRing(list.front());
    return std::nullopt;
  }
  if (!shown_) {
    shown_ = true;
    placeRing(current);
    return std::nullopt;
  }
  if (press) {
    if (!pressKey_.empty()) return std::nullopt;  // one press at a time, as one finger
    pressKey_ = name;
    pressAt_ = centreOf(*current);
    return KeyTap{TouchPhase::began, pressAt_.x, pressAt_.y};
  }

  DisplayObject* next = nullptr;
  if (name == "tab") {
    const auto at = std::find(list.begin(), list.end(), current) - list.begin();
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    // Adding n - 1 steps back without a negative remainder: with 4 targets, back from 0 gives 3 %
    // 4 = 3, and forward from 3 gives 4 % 4 = 0.
    next = list[static_cast<std::size_t>((at + (shiftsHeld_ > 0 ? n - 1 : 1)) % n)];
  } else {
    const double dx = name == "left" ? -1 : name == "right" ? 1 : 0;
    const double dy = name == "up" ? -1 : name == "down" ? 1 : 0;
    next = toward(list, *current, dx, dy);
  }
  if (next) {
    focusOn(next);
    placeRing(next);
  }
  return std::nullopt;
}

void KeyFocus::update() {
  if (!ring_ && !focus_ && !waiting_) return;  // no key has asked for the ring yet
  const auto list = targets();
  DisplayObject* current = focus_.get();
  // A live but covered object keeps the focus, with the ring hidden, unless a key is waiting.
  // Otherwise the choice runs from a remembered object, to the nearest target on the same screen,
  // to the first target for a waiting key.
  if (!current || (waiting_ && !holds(list, current))) {
    if (DisplayObject* before = uncovered(list))
      focusOn(before);
    else if (shown_ && last_ && screen_ == screen() && !list.empty())
      focusOn(nearest(list, *last_));
    else if (waiting_ && !list.empty())
      focusOn(list.front());
    current = focus_.get();
  }
  if (holds(list, current)) waiting_ = false;
  const bool reachable = holds(list, current);
  // Refreshes last_ each frame while the object can be reached, so a moving object leaves its
  // latest centre behind.
  if (reachable) focusOn(current);
  placeRing(shown_ && reachable ? current : nullptr);
}

void KeyFocus::remember(DisplayObject* object) {
  std::erase_if(covered_, [](const Ref<DisplayObject>& r) { return !r; });
  // Dead entries went first, so a live one, the oldest, is dropped only when all 8 places are in
  // use.
  if (covered_.size() == maxCovered) covered_.erase(covered_.begin());
  covered_.emplace_back(object);
}

DisplayObject* KeyFocus::uncovered(const std::vector<DisplayObject*>& list) {
  std::erase_if(covered_, [](const Ref<DisplayObject>& r) { return !r; });
  // Searches from the newest. With A, B, C remembered and only B reachable, B is returned, B and C
  // are removed and A stays; if none is reachable, all are kept for a later frame.
  for (auto it = covered_.rbegin(); it != covered_.rend(); ++it) {
    DisplayObject* object = it->get();
    if (!holds(list, object)) continue;
    covered_.erase(std::prev(it.base()), covered_.end());  // it and the layers above it are gone
    return object;
  }
  return nullptr;
}

void KeyFocus::placeRing(DisplayObject* object) {
  Group* ring = ring_.get();
  if (!object) {
    if (ring) ring->visible = false;
    return;
  }
  if (!ring) {
    ring = &stage_.alertLayer().add<Group>();
    ring->name = "focusRing";
    // Bars 0 to 3 are dark and 4 to 7 bright; placeRing() relies on this order when it sizes them,
    // and the later ones draw on top.
    for (int i = 0; i < 8; ++i) ring->add<Rect>(0, 0).fill = i < 4 ? ringDark : ringBright;
    ring_ = Ref<Group>(ring);
  }
  Group& layer = stage_.alertLayer();
  if (&layer.child(layer.numChildren() - 1) != ring) layer.toFront(*ring);
  ring->visible = true;

  const Bounds b = object->contentBounds();
  const double left = b.xMin - ringGap;
  const double right = b.xMax + ringGap;
  const double top = b.yMin - ringGap;
  const double bottom = b.yMax + ringGap;
  for (int i = 0; i < 8; ++i) {
    auto* bar = as<Rect>(&ring->child(static_cast<std::size_t>(i)));
    const double t = i < 4 ? ringOuter : ringInner;
    const bool across = i % 4 < 2;  // top and bottom bars run across, the sides run down
    // The extra t closes the corners. For an object from x 0 to 100, the dark top bar is 116 + 10
    // = 126 wide, from -13 to 113, flush with the outer sides of the side bars.
    bar->width = across ? right - left + t : t;
    bar->height = across ? t : bottom - top + t;
    // Within each four the order is top, bottom, left, right, so an even index means top or left.
    bar->x = across ? (left + right) / 2 : (i % 2 == 0 ? left : right);
    bar->y = across ? (i % 2 == 0 ? top : bottom) : (top + bottom) / 2;
  }
}

}  // namespace platform
