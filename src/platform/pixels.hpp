#pragma once

#include <algorithm>
#include <cmath>

#include "platform/drawlist.hpp"

namespace platform {

// Where a draw command lands in output pixels: the same arithmetic for every backend's painter,
// so they place and round alike.

// A colour channel or an alpha scaled to 0..255, as a whole number.
inline int channelByte(double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); }

// Maps a command's own space to output pixels: out = t + s * local.
struct PixelTransform {
  double sx = 1;
  double sy = 1;
  double tx = 0;
  double ty = 0;
};

// A command's transform on an output of `scale` pixels per content unit, the content origin at
// (offsetX, offsetY).
inline PixelTransform toPixels(const Transform& t, double scale, double offsetX, double offsetY) {
  return {scale * t.sx, scale * t.sy, offsetX + scale * t.tx, offsetY + scale * t.ty};
}

// A rectangle of the object's own space in output pixels, with its flips.
struct PixelRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool flipX = false;
  bool flipY = false;
};

inline PixelRect place(const PixelTransform& t, double x0, double y0, double x1, double y1) {
  const double ax = t.tx + t.sx * x0;
  const double bx = t.tx + t.sx * x1;
  const double ay = t.ty + t.sy * y0;
  const double by = t.ty + t.sy * y1;
  return {std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay), t.sx < 0, t.sy < 0};
}

// The whole pixel size a text is rasterised at.
inline int textPixelSize(const DrawCommand& text, const PixelTransform& t) {
  return std::max(1, static_cast<int>(std::lround(text.size * std::abs(t.sy))));
}

}  // namespace platform
