/*
 * Turns the commands of a draw list into calls on a Canvas, in output pixels. paintCommands walks
 * the list from a given index, skips what misses the given area, keeps the canvas clip in step and
 * hands the rest to paintCommand, which joins the command's transform with the letterbox and picks
 * the painter for its operation. The picture painters also collect the areas whose picture is
 * still loading.
 */
#include "platform/painter.hpp"

#include <cmath>

namespace platform {

namespace {

PixelRect placeRect(const PixelTransform& t, const Bounds& r) { return place(t, r.xMin, r.yMin, r.xMax, r.yMax); }

void wait(const DrawCommand& c, std::vector<Bounds>* waiting) {
  if (!waiting) return;
  if (const std::optional<Bounds> b = paintedBounds(c)) waiting->push_back(*b);
}

void fillRect(Canvas& canvas, const DrawCommand& c, const PixelTransform& t) {
  const PixelRect p = placeRect(t, c.rect);
  if (c.fill.isGradient()) {
    canvas.gradient(p, c.fill.top, *c.fill.bottom, c.alpha);
  } else {
    canvas.fill(p, c.fill.top, c.alpha);
  }
}

void strokeRect(Canvas& canvas, const DrawCommand& c, const PixelTransform& t) {
  const Bounds& r = c.rect;
  // The outline straddles the edge, half inside and half outside.
  const double sw = c.strokeWidth / 2;
  const PixelRect o = place(t, r.xMin - sw, r.yMin - sw, r.xMax + sw, r.yMax + sw);
  // place() returns absolute sizes, so an inner rectangle turned inside out still has a positive
  // width: at scale 1 a rect 10 wide with a stroke of 14 gives 4 here. That is why the test below
  // also compares the rect's own size with the stroke.
  const PixelRect i = place(t, r.xMin + sw, r.yMin + sw, r.xMax - sw, r.yMax - sw);
  // Too thin for a hole: all of it is outline.
  if (i.w <= 0 || i.h <= 0 || r.width() <= 2 * sw || r.height() <= 2 * sw) {
    canvas.fill(o, c.color, c.alpha);
    return;
  }
  canvas.outline(o, i, c.color, c.alpha);
}

void image(Canvas& canvas, const DrawCommand& c, const PixelTransform& t, std::vector<Bounds>* waiting) {
  const PixelRect p = placeRect(t, c.rect);
  const PictureState state = canvas.picture(c.file, nullptr, p, c.alpha);
  if (state == PictureState::missing) canvas.fill(p, placeholderColor, c.alpha);
  if (state == PictureState::loading) wait(c, waiting);
}

void sprite(Canvas& canvas, const DrawCommand& c, const PixelTransform& t, std::vector<Bounds>* waiting) {
  const PictureSize size = canvas.pictureSize(c.file);
  // A command without a frame is drawn like a missing picture; spritePart below dereferences the
  // frame, so this comes first.
  if (size.state == PictureState::missing || !c.frame) {
    canvas.fill(placeRect(t, c.bounds), placeholderColor, c.alpha);
    return;
  }
  if (size.state == PictureState::loading) {
    wait(c, waiting);
    return;
  }
  const PicturePart part = spritePart(c, size.pixels.width, size.pixels.height);
  if (canvas.picture(c.file, &part, placeRect(t, c.rect), c.alpha) == PictureState::loading) wait(c, waiting);
}

void text(Canvas& canvas, const DrawCommand& c, const PixelTransform& t) {
  const int pixelSize = textPixelSize(c, t);
  const Size size = canvas.textSize(c.font, pixelSize, c.text);
  if (size.width <= 0 || size.height <= 0) return;
  // The line's size in the text's own units.
  const double k = c.size / pixelSize;
  const double w = size.width * k;
  const double h = size.height * k;
  const double x0 = c.align == TextAlign::left ? 0 : c.align == TextAlign::right ? -w : -w / 2;
  canvas.text(c.font, pixelSize, c.text, place(t, x0 + c.dx, -h / 2 + c.dy, x0 + c.dx + w, h / 2 + c.dy), c.color,
              c.alpha);
}

// Rounds both edges and subtracts instead of rounding the size: edges at 10.4 and 20.6 give 10 and
// 21, so 11 pixels. Clips that share an edge meet without gap or overlap.
PixelArea clipArea(const LetterboxMapping& box, const Bounds& clip) {
  const Point a = box.toOutput(clip.xMin, clip.yMin);
  const Point b = box.toOutput(clip.xMax, clip.yMax);
  const auto x = static_cast<int>(std::lround(a.x));
  const auto y = static_cast<int>(std::lround(a.y));
  return {x, y, static_cast<int>(std::lround(b.x)) - x, static_cast<int>(std::lround(b.y)) - y};
}

}  // namespace

PixelArea visibleArea(const LetterboxMapping& box) {
  return {static_cast<int>(std::lround(box.left())), static_cast<int>(std::lround(box.top())),
          static_cast<int>(std::lround(box.width())), static_cast<int>(std::lround(box.height()))};
}

PicturePart spritePart(const DrawCommand& c, double sheetWidth, double sheetHeight) {
  const SheetFrame& f = *c.frame;
  // A sheet declared 512 wide with a twin 1024 wide gives a factor of 2, so a frame at x 33 is cut
  // at 66. Without a declared size the coordinates count as pixels.
  const double kx = c.sheetWidth > 0 ? sheetWidth / c.sheetWidth : 1;
  const double ky = c.sheetHeight > 0 ? sheetHeight / c.sheetHeight : 1;
  return {{std::round(f.x * kx), std::round(f.y * ky)}, {std::round(f.width * kx), std::round(f.height * ky)}};
}

void paintCommand(Canvas& canvas, const DrawCommand& c, const LetterboxMapping& box, std::vector<Bounds>* waiting) {
  const PixelTransform t = toPixels(c.transform, box.scale, box.offsetX, box.offsetY);
  switch (c.op) {
    case DrawOp::fillRect:
      fillRect(canvas, c, t);
      return;
    case DrawOp::strokeRect:
      strokeRect(canvas, c, t);
      return;
    case DrawOp::image:
      image(canvas, c, t, waiting);
      return;
    case DrawOp::sprite:
      sprite(canvas, c, t, waiting);
      return;
    case DrawOp::text:
      text(canvas, c, t);
      return;
  }
}

void paintCommands(Canvas& canvas, const DrawList& list, const LetterboxMapping& box, const PixelArea* only,
                   std::size_t from, std::vector<Bounds>* waiting) {
  // Commands clip to the visible area, which is set already; any other clip is set as it comes.
  const Bounds area = list.letterbox.area();
  Bounds clip = area;
  for (std::size_t i = from; i < list.commands.size(); ++i) {
    const DrawCommand& c = list.commands[i];
    // Skipped before its clip is looked at, so `clip` stays the one last set on the canvas.
    if (only && !reaches(c, box, *only)) continue;
    if (!sameBounds(c.clip, clip)) {
      clip = c.clip;
      canvas.clip(sameBounds(clip, area) ? visibleArea(box) : clipArea(box, clip));
    }
    paintCommand(canvas, c, box, waiting);
  }
}

}  // namespace platform
