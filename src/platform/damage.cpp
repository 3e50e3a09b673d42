/*
 * Compares two draw lists and turns their differences into rectangles worth repainting. Commands
 * are matched by source object and position within that object; each unmatched or altered one
 * contributes its painted bounds, and the collected areas are joined until they are apart and few.
 * A second stage maps such areas from content units to output pixels, widens them and lets the
 * backend grow them until nothing changes. The reach functions answer the opposite question,
 * whether a command touches a given pixel area. No state is kept between calls.
 */
#include "platform/damage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Two absent frames are equal, and one absent frame differs from any present one. The second check
// must come before the fields are read, as both are known to be present only after it.
bool sameFrame(const std::optional<SheetFrame>& a, const std::optional<SheetFrame>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->x == b->x && a->y == b->y && a->width == b->width && a->height == b->height && a->sourceX == b->sourceX &&
         a->sourceY == b->sourceY && a->sourceWidth == b->sourceWidth && a->sourceHeight == b->sourceHeight;
}

// Everything that shows in the picture; the source only says which object it came from.
bool samePicture(const DrawCommand& a, const DrawCommand& b) {
  return a.op == b.op && a.transform == b.transform && a.alpha == b.alpha && sameBounds(a.clip, b.clip) &&
         sameBounds(a.rect, b.rect) && a.fill == b.fill && a.color == b.color && a.strokeWidth == b.strokeWidth &&
         a.file == b.file && a.frameNumber == b.frameNumber && sameFrame(a.frame, b.frame) &&
         a.sheetWidth == b.sheetWidth && a.sheetHeight == b.sheetHeight && sameBounds(a.bounds, b.bounds) &&
         a.text == b.text && a.font == b.font && a.size == b.size && a.align == b.align && a.dx == b.dx && a.dy == b.dy;
}

// A command that paints nothing visible has no bounds and so adds no area, even when it changed.
void add(std::vector<Bounds>& areas, const std::optional<Bounds>& more) {
  if (more) areas.push_back(*more);
}

Bounds unite(const Bounds& a, const Bounds& b) {
  return {std::min(a.xMin, b.xMin), std::min(a.yMin, b.yMin), std::max(a.xMax, b.xMax), std::max(a.yMax, b.yMax)};
}

double areaOf(const Bounds& b) { return b.width() * b.height(); }

// Touching counts: the two would be painted at their shared edge twice.
bool meet(const Bounds& a, const Bounds& b) {
  return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

// Apart areas that meet, and no more than `most` of them: beyond that the two whose union adds
// the least are joined.
std::vector<Bounds> tidy(std::vector<Bounds> areas, std::size_t most) {
  // Joining first leaves the areas apart, so a union is at least as large as its two parts
  // together and the extra below is not negative. That is what lets -1 stand for "no pair yet".
  joinMeeting(areas);
  // Needs `most` to be at least 1: with a single area left there is no pair to join, and index 1
  // would be out of range.
  while (areas.size() > most) {
    std::size_t bi = 0;
    std::size_t bj = 1;
    double least = -1;
    for (std::size_t i = 0; i < areas.size(); ++i)
      for (std::size_t j = i + 1; j < areas.size(); ++j) {
        // The area a union would repaint needlessly. Two 10 by 10 squares with a gap of 10 between
        // them unite to 30 by 10, so the extra is 300 - 100 - 100 = 100.
        const double extra = areaOf(unite(areas[i], areas[j])) - areaOf(areas[i]) - areaOf(areas[j]);
        if (least < 0 || extra < least) {
          least = extra;
          bi = i;
          bj = j;
        }
      }
    areas[bi] = unite(areas[bi], areas[bj]);
    // The second index is the larger one, so erasing it leaves the first in place.
    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
    // The union may now touch a third area, which has to be joined before pairs are weighed again.
    joinMeeting(areas);
  }
  return areas;
}

// Counts the bytes that do not continue a UTF-8 sequence, so a two-byte "é" counts once.
std::size_t codePoints(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A command's key: its object, and which of that object's commands it is (an embossed text has three).
using Key = std::pair<std::uint64_t, int>;

// Numbers the commands of each source in list order: sources 7, 7, 9 give (7,0), (7,1), (9,0). No
// key occurs twice in a list, so a map can hold them.
std::vector<Key> keysOf(const DrawList& list) {
  std::map<std::uint64_t, int> seen;
  std::vector<Key> keys;
  keys.reserve(list.commands.size());
  for (const DrawCommand& c : list.commands) keys.emplace_back(c.source, seen[c.source]++);
  return keys;
}

}  // namespace

bool sameBounds(const Bounds& a, const Bounds& b) {
  return a.xMin == b.xMin && a.yMin == b.yMin && a.xMax == b.xMax && a.yMax == b.yMax;
}

// Each join shortens the list by one, so starting over still comes to an end. With equal heights
// and x ranges 0..10, 20..30 and 10..20, the first takes in the third to become 0..20, and only
// then touches the second.
void joinMeeting(std::vector<Bounds>& areas) {
  for (std::size_t i = 0; i < areas.size();) {
    bool joined = false;
    for (std::size_t j = i + 1; j < areas.size(); ++j) {
      if (!meet(areas[i], areas[j])) continue;
      areas[i] = unite(areas[i], areas[j]);
      areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
      joined = true;
      break;
    }
    // What grew may meet one it was checked against before.
    i = joined ? 0 : i + 1;
  }
}

std::optional<Bounds> paintedBounds(const DrawCommand& c) {
  Bounds own = c.rect;
  if (c.op == DrawOp::strokeRect) {
    // Half the stroke lies outside the rectangle's edge. The absolute value keeps a negative width
    // from shrinking the box.
    const double half = std::abs(c.strokeWidth) / 2;
    own = {own.xMin - half, own.yMin - half, own.xMax + half, own.yMax + half};
  }
  if (c.op == DrawOp::text) {
    // No glyph is wider than its size, and none reaches a size beyond the line's middle.
    const double size = std::abs(c.size);
    // One size more than the letters need. For "abc" at size 20 the width is 80, and left-aligned
    // text gets a box from dx - 20 to dx + 80.
    const double width = size * static_cast<double>(codePoints(c.text) + 1);
    const double left = c.align == TextAlign::left ? -size : c.align == TextAlign::right ? -width : -width / 2;
    own = {c.dx + left, c.dy - size, c.dx + left + width + size, c.dy + size};
  }
  const Point a = c.transform.apply({own.xMin, own.yMin});
  const Point b = c.transform.apply({own.xMax, own.yMax});
  // A transform may swap the corners, as a negative scale does, so they are put in order again
  // before clipping.
  Bounds placed{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  placed.xMin = std::max(placed.xMin, c.clip.xMin);
  placed.yMin = std::max(placed.yMin, c.clip.yMin);
  placed.xMax = std::min(placed.xMax, c.clip.xMax);
  placed.yMax = std::min(placed.yMax, c.clip.yMax);
  // Covers both an empty shape and one wholly outside its clip. A box without width or height
  // counts as invisible.
  if (placed.xMin >= placed.xMax || placed.yMin >= placed.yMax) return std::nullopt;
  return placed;
}

std::vector<Bounds> changedAreas(const DrawList& before, const DrawList& after, std::size_t most) {
  if (!(before.letterbox == after.letterbox)) return {after.letterbox.area()};
  const std::vector<Key> was = keysOf(before);
  const std::vector<Key> is = keysOf(after);
  std::map<Key, std::size_t> where;
  for (std::size_t i = 0; i < was.size(); ++i) where[was[i]] = i;

  std::vector<Bounds> areas;
  std::vector<bool> kept(was.size(), false);
  // The commands that stayed as they were, in their new order, by their old places.
  std::vector<std::size_t> order;
  // A command counts as kept only when its key and its picture both match. One that moved adds its
  // new place here and its old place in the next loop.
  for (std::size_t i = 0; i < is.size(); ++i) {
    auto it = where.find(is[i]);
    if (it != where.end() && samePicture(before.commands[it->second], after.commands[i])) {
      kept[it->second] = true;
      order.push_back(it->second);
      continue;
    }
    add(areas, paintedBounds(after.commands[i]));
  }
  for (std::size_t i = 0; i < was.size(); ++i)
    if (!kept[i]) add(areas, paintedBounds(before.commands[i]));
  // One that moved past another in the stacking order repaints: both may overlap.
  std::size_t highest = 0;
  // If the kept commands had old places 0, 1, 2 and now come as 2, 0, 1, then 0 and 1 both fall
  // below the highest place seen, and each is added together with 2. Kept commands still in their
  // old order never enter the inner loop.
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && order[k] < highest) {
      add(areas, paintedBounds(before.commands[order[k]]));
      for (std::size_t j = 0; j < k; ++j)
        if (order[j] > order[k]) add(areas, paintedBounds(before.commands[order[j]]));
    }
    highest = std::max(highest, order[k]);
  }
  // Raised to 1 because tidy cannot go below one area.
  return tidy(std::move(areas), std::max<std::size_t>(most, 1));
}

std::optional<Bounds> outputReach(const DrawCommand& c, const LetterboxMapping& box) {
  const std::optional<Bounds> b = paintedBounds(c);
  if (!b) return std::nullopt;
  const Point p = box.toOutput(b->xMin, b->yMin);
  const Point q = box.toOutput(b->xMax, b->yMax);
  constexpr double margin = 2;
  return Bounds{std::min(p.x, q.x) - margin, std::min(p.y, q.y) - margin, std::max(p.x, q.x) + margin,
                std::max(p.y, q.y) + margin};
}

bool reaches(const DrawCommand& c, const LetterboxMapping& box, const PixelArea& area) {
  const std::optional<Bounds> r = outputReach(c, box);
  // Strict comparisons: a reach that only touches the area's edge puts no paint in its pixels.
  return r && r->xMin < area.x + area.w && r->xMax > area.x && r->yMin < area.y + area.h && r->yMax > area.y;
}

std::vector<PixelArea> repaintAreas(const std::vector<Bounds>& changed, const LetterboxMapping& box, int outputWidth,
                                    int outputHeight, const WidenArea& widen) {
  const auto outW = static_cast<double>(outputWidth);
  const auto outH = static_cast<double>(outputHeight);
  std::vector<Bounds> pixels;
  for (const Bounds& c : changed) {
    const Point a = box.toOutput(c.xMin, c.yMin);
    const Point b = box.toOutput(c.xMax, c.yMax);
    // Rounded outwards, then two pixels more: 10.3 to 20.6 becomes 8 to 23.
    const double x0 = std::max(0.0, std::floor(std::min(a.x, b.x)) - 2);
    const double y0 = std::max(0.0, std::floor(std::min(a.y, b.y)) - 2);
    const double x1 = std::min(outW, std::ceil(std::max(a.x, b.x)) + 2);
    const double y1 = std::min(outH, std::ceil(std::max(a.y, b.y)) + 2);
    // An area wholly off the output ends up without width or height after the limits and is
    // dropped.
    if (x1 > x0 && y1 > y0) pixels.push_back({x0, y0, x1, y1});
  }
  // Grown areas that meet are joined and looked at again.
  for (bool grew = true; grew;) {
    joinMeeting(pixels);
    grew = false;
    for (Bounds& p : pixels) {
      // `widen` must hold a function whenever an area is left, as calling an empty std::function
      // throws.
      const std::optional<Bounds> wider = widen(p);
      if (!wider) continue;
      const Bounds u = unite(p, *wider);
      // United with the old area, so an area only ever grows, and held within the output, which
      // bounds that growth.
      const Bounds next{std::max(0.0, u.xMin), std::max(0.0, u.yMin), std::min(outW, u.xMax), std::min(outH, u.yMax)};
      if (sameBounds(next, p)) continue;
      p = next;
      grew = true;
    }
  }
  std::vector<PixelArea> areas;
  areas.reserve(pixels.size());
  for (const Bounds& p : pixels) {
    // The casts cut off fractions. The edges were rounded to whole pixels above, so nothing is
    // lost as long as `widen` answers in whole pixels too.
    const auto x = static_cast<int>(p.xMin);
    const auto y = static_cast<int>(p.yMin);
    areas.push_back({x, y, static_cast<int>(p.xMax) - x, static_cast<int>(p.yMax) - y});
  }
  return areas;
}

}  // namespace platform
