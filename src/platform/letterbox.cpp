/*
 * Works out where the content plane lies on an output and what fills the rest. The path goes from
 * letterboxOf, which decides in content units how much margin shows, to fit, which turns that box
 * into a scale and offsets in pixels. Border painting then takes a layout in whole pixels and asks
 * sideAt for the colour of each row beside the visible area.
 */
#include "platform/letterbox.hpp"

#include <algorithm>

#include "platform/pixels.hpp"

namespace platform {

LetterboxMapping LetterboxMapping::fit(double outputWidth, double outputHeight, const Letterbox& box) {
  LetterboxMapping mapping;
  mapping.content = box.content;
  mapping.visible = box.content;
  if (outputWidth <= 0 || outputHeight <= 0) return mapping;
  const Size content = box.content;
  mapping.scale = std::min(outputWidth / content.width, outputHeight / content.height);
  // A visible area kept from an output of another shape must still fit whole; the comparison
  // keeps the content's own scale, to the last bit, whenever that already shows all of it.
  const double fitsVisible = std::min(outputWidth / box.visible.width, outputHeight / box.visible.height);
  // With content 480x320 and visible 600x320 on a 960x640 output, the content alone would scale by
  // 2, but the visible width allows only 1.6. The offsets become 96 and 64, and left() comes out
  // at 0.
  if (fitsVisible < mapping.scale * (1 - 1e-9)) mapping.scale = fitsVisible;
  mapping.offsetX = (outputWidth - content.width * mapping.scale) / 2;
  mapping.offsetY = (outputHeight - content.height * mapping.scale) / 2;
  mapping.visible = box.visible;
  return mapping;
}

Color LetterboxBorder::sideAt(double y) const {
  if (y <= sides.front().y) return sides.front().color;
  for (std::size_t i = 1; i < sides.size(); ++i) {
    const SideStop& a = sides[i - 1];
    const SideStop& b = sides[i];
    // Going on puts y at or past a.y and before b.y, so the division below is never by zero, even
    // with two stops on one row. Past the first stop, such a row takes the later colour.
    if (y >= b.y) continue;
    const double k = (y - a.y) / (b.y - a.y);
    return {a.color.r + (b.color.r - a.color.r) * k, a.color.g + (b.color.g - a.color.g) * k,
            a.color.b + (b.color.b - a.color.b) * k};
  }
  return sides.back().color;
}

Bounds Letterbox::area() const {
  ScreenEdges e = ScreenEdges::of(visible, content);
  return {e.left, e.top, e.right, e.bottom};
}

Letterbox letterboxOf(double outputWidth, double outputHeight, const LetterboxSettings& settings) {
  Letterbox box;
  box.content = settings.content;
  box.visible = settings.content;
  box.border = settings.border;
  if (outputWidth <= 0 || outputHeight <= 0) return box;
  const double scale = std::min(outputWidth / settings.content.width, outputHeight / settings.content.height);
  // With content 480x320 on a 1200x640 output the scale is 2, so 600 units would fit across; a
  // maximum width of 570 cuts that to 570.
  box.visible = {std::min(outputWidth / scale, settings.maxVisible.width),
                 std::min(outputHeight / scale, settings.maxVisible.height)};
  return box;
}

namespace {

// Rounding before colours are compared lets rows that differ by less than a whole channel value
// join one rectangle.
Color whole(const Color& c) {
  return {static_cast<double>(channelByte(c.r)), static_cast<double>(channelByte(c.g)),
          static_cast<double>(channelByte(c.b))};
}

}  // namespace

std::vector<BorderRect> borderRects(const LetterboxBorder& border, const BorderLayout& l) {
  std::vector<BorderRect> rects;
  // Each far edge is clamped no lower than its near edge, so a visible area partly or wholly off
  // the output gives no rectangle a negative size.
  const int top = std::clamp(l.visibleY, 0, l.outputHeight);
  const int bottom = std::clamp(l.visibleY + l.visibleHeight, top, l.outputHeight);
  const int left = std::clamp(l.visibleX, 0, l.outputWidth);
  const int right = std::clamp(l.visibleX + l.visibleWidth, left, l.outputWidth);
  if (top > 0) rects.push_back({0, 0, l.outputWidth, top, whole(border.above)});
  if (bottom < l.outputHeight)
    rects.push_back({0, bottom, l.outputWidth, l.outputHeight - bottom, whole(border.below)});
  if (left == 0 && right == l.outputWidth) return rects;
  // Each row takes the colour at its centre; rows of one colour are one rectangle a side.
  auto rowColor = [&](int row) { return whole(border.sideAt((row + 0.5 - l.offsetY) / l.scale)); };
  for (int row = top; row < bottom;) {
    const Color color = rowColor(row);
    int end = row + 1;
    while (end < bottom && rowColor(end) == color) ++end;
    if (left > 0) rects.push_back({0, row, left, end - row, color});
    if (right < l.outputWidth) rects.push_back({right, row, l.outputWidth - right, end - row, color});
    row = end;
  }
  return rects;
}

}  // namespace platform
