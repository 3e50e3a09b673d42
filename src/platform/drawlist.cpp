/*
 * Flattens a stage's tree into a list of paint commands and fingerprints that list. A recursive
 * walk carries the transform, the alpha product and a shown flag down from parent to child, and
 * each leaf kind appends its commands in drawing order, so later commands paint over earlier ones.
 * Hidden leaves go through the same code but land in the held list. The digest then feeds the
 * finished commands, field by field, through a running 64-bit hash.
 */
#include "platform/drawlist.hpp"

#include <cstring>

namespace platform {

const char* toString(DrawOp op) {
  switch (op) {
    case DrawOp::fillRect:
      return "fillRect";
    case DrawOp::strokeRect:
      return "strokeRect";
    case DrawOp::image:
      return "image";
    case DrawOp::sprite:
      return "sprite";
    case DrawOp::text:
      return "text";
  }
  // Reached only by a value outside the enum; with no default case, a compiler can warn when a new
  // operation lacks a name.
  return "";
}

namespace {

// Multiplied out in the order a backend's own walk would take, parent first, so a backend that
// maps the result to pixels gets the numbers it always got.
Transform childOf(const Transform& t, const DisplayObject& o) {
  // The child's position is scaled by its parent but not by its own scale. With a parent at tx
  // 100, sx 2 and a child at x 10, xScale 0.5, the result is sx 1, tx 120.
  return {t.sx * o.xScale, t.sy * o.yScale, t.tx + t.sx * o.x, t.ty + t.sy * o.y};
}

class Builder {
 public:
  // Reads the clip from the list's letterbox, so that must be set before a Builder is made.
  explicit Builder(DrawList& list) : list_(list), clip_(list.letterbox.area()) {}

  void walk(const DisplayObject& o, const Transform& parent, double parentAlpha, bool shown) {
    // Once false, the flag stays false for the whole subtree. The walk still goes on, because
    // hidden descendants have to reach the held list.
    if (!o.visible || o.alpha <= 0) shown = false;
    const Transform t = childOf(parent, o);
    const double alpha = parentAlpha * o.alpha;
    if (alpha <= 0) shown = false;
    visit(o, [&](const auto& object) { add(object, t, alpha, shown); });
  }

 private:
  // The reference points into a vector that the next push may reallocate, so finish filling one
  // command before pushing another.
  DrawCommand& push(DrawOp op, const DisplayObject& o, const Transform& t, double alpha, bool shown) {
    auto& out = shown ? list_.commands : list_.held;
    DrawCommand& c = out.emplace_back();
    c.op = op;
    c.source = o.id();
    c.transform = t;
    c.alpha = alpha;
    c.clip = clip_;
    return c;
  }

  void add(const Group& group, const Transform& t, double alpha, bool shown) {
    for (const auto& child : group.children()) walk(*child, t, alpha, shown);
  }

  void add(const Rect& rect, const Transform& t, double alpha, bool shown) {
    const double hw = rect.width / 2;
    const double hh = rect.height / 2;
    DrawCommand& c = push(DrawOp::fillRect, rect, t, alpha, shown);
    c.rect = {-hw, -hh, hw, hh};
    c.fill = rect.fill;
    // A stroke is a second command after the fill, and so paints over it.
    if (!rect.stroke || rect.strokeWidth <= 0) return;
    DrawCommand& s = push(DrawOp::strokeRect, rect, t, alpha, shown);
    s.rect = {-hw, -hh, hw, hh};
    s.color = *rect.stroke;
    s.strokeWidth = rect.strokeWidth;
  }

  void add(const Image& image, const Transform& t, double alpha, bool shown) {
    DrawCommand& c = push(DrawOp::image, image, t, alpha, shown);
    c.rect = {-image.width / 2, -image.height / 2, image.width / 2, image.height / 2};
    c.file = image.file;
  }

  void add(const Sprite& sprite, const Transform& t, double alpha, bool shown) {
    const ImageSheet& sheet = sprite.sheet();
    DrawCommand& c = push(DrawOp::sprite, sprite, t, alpha, shown);
    c.file = sheet.file;
    c.frameNumber = sprite.sheetFrame();
    c.sheetWidth = sheet.sheetContentWidth;
    c.sheetHeight = sheet.sheetContentHeight;
    c.bounds = sprite.localBounds();
    // Leaves the frame empty and the rectangle zero; the bounds are already set by then, so the
    // command still carries the untrimmed area.
    if (c.frameNumber < 1 || c.frameNumber > static_cast<int>(sheet.frames.size())) return;
    const SheetFrame& f = sheet.frames[static_cast<std::size_t>(c.frameNumber - 1)];
    c.frame = f;
    // The trimmed picture sits at its place inside the untrimmed frame.
    const double fullW = f.sourceWidth > 0 ? f.sourceWidth : f.width;
    const double fullH = f.sourceHeight > 0 ? f.sourceHeight : f.height;
    // A picture 60 wide at sourceX 10 in a frame 100 wide starts at -50 + 10 = -40 and ends at 20.
    // Without a source size, the trimmed size serves as the full one.
    const double x0 = -fullW / 2 + f.sourceX;
    const double y0 = -fullH / 2 + f.sourceY;
    c.rect = {x0, y0, x0 + f.width, y0 + f.height};
  }

  void add(const Text& text, const Transform& t, double alpha, bool shown) {
    // Such a text still produces its commands, but in the held list, so its font stays known to
    // the backend.
    if (text.text.empty() || text.size <= 0 || t.sx == 0 || t.sy == 0) shown = false;
    auto layer = [&](double dx, double dy, const Color& color) {
      DrawCommand& c = push(DrawOp::text, text, t, alpha, shown);
      c.text = text.text;
      c.font = text.font;
      c.size = text.drawnSize();
      c.align = text.align;
      c.color = color;
      c.dx = dx;
      c.dy = dy;
    };
    // Embossed as on a phone: a highlight below-right and a shadow above-left of the fill.
    if (text.highlight) layer(1, 1, *text.highlight);
    if (text.shadow) layer(-1, -1, *text.shadow);
    // The fill comes last so that it covers both offset copies.
    layer(0, 0, text.color);
  }

  DrawList& list_;
  Bounds clip_;
};

// FNV-1a, 64 bits.
class Hash {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= p[i];
      value_ *= 0x100000001b3ULL;
    }
  }
  // -0 paints as 0 does.
  void add(double v) {
    // Negative zero compares equal to 0 but has another sign bit, which would change the hash.
    if (v == 0) v = 0;
    bytes(&v, sizeof v);
  }
  void add(int v) { bytes(&v, sizeof v); }
  void add(bool v) { add(v ? 1 : 0); }
  void add(const std::string& s) {
    // The length goes first so that neighbouring strings can't run together: "ab" then "c" hashes
    // differently from "a" then "bc".
    add(static_cast<int>(s.size()));
    bytes(s.data(), s.size());
  }
  void add(const Color& c) {
    add(c.r);
    add(c.g);
    add(c.b);
  }
  void add(const LetterboxBorder& b) {
    add(b.above);
    add(b.below);
    for (const SideStop& s : b.sides) {
      add(s.y);
      add(s.color);
    }
  }
  void add(const Bounds& b) {
    add(b.xMin);
    add(b.yMin);
    add(b.xMax);
    add(b.yMax);
  }
  void add(const Transform& t) {
    add(t.sx);
    add(t.sy);
    add(t.tx);
    add(t.ty);
  }
  void add(const Fill& f) {
    add(f.top);
    // Hashing the presence flag keeps a missing value distinct from one that is there.
    add(f.bottom.has_value());
    if (f.bottom) add(*f.bottom);
  }
  void add(const std::optional<SheetFrame>& frame) {
    add(frame.has_value());
    if (!frame) return;
    for (int v : {frame->x, frame->y, frame->width, frame->height, frame->sourceX, frame->sourceY, frame->sourceWidth,
                  frame->sourceHeight})
      add(v);
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

}  // namespace

DrawList drawList(const Stage& stage, const Letterbox& letterbox) {
  DrawList list;
  list.letterbox = letterbox;
  Builder(list).walk(stage, Transform{}, 1, true);
  return list;
}

// Fields are added one at a time because raw struct bytes could include padding, and strings hold
// pointers. A new command field that affects painting must be added here too, or pictures
// differing only in it would share a digest.
std::uint64_t DrawList::digest() const {
  Hash h;
  h.add(letterbox.visible.width);
  h.add(letterbox.visible.height);
  h.add(letterbox.border);
  h.add(static_cast<int>(commands.size()));
  for (const DrawCommand& c : commands) {
    h.add(static_cast<int>(c.op));
    h.add(c.transform);
    h.add(c.alpha);
    h.add(c.clip);
    h.add(c.rect);
    h.add(c.fill);
    h.add(c.color);
    h.add(c.strokeWidth);
    h.add(c.file);
    h.add(c.frameNumber);
    h.add(c.frame);
    h.add(c.sheetWidth);
    h.add(c.sheetHeight);
    h.add(c.bounds);
    h.add(c.text);
    h.add(c.font);
    h.add(c.size);
    h.add(static_cast<int>(c.align));
    h.add(c.dx);
    h.add(c.dy);
  }
  return h.value();
}

}  // namespace platform
