#pragma once

#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/letterbox.hpp"

namespace platform::sdl {

// Content units to output pixels: the content area scaled uniformly until it fits, centred, and
// the engine's visible area around it.
struct Letterbox {
  double scale = 1;    // output pixels per content unit
  double offsetX = 0;  // output pixel of content x = 0
  double offsetY = 0;
  Size visible{contentWidth, contentHeight};  // content units

  // The mapping for an output of this size showing the engine's `box`, scaled down further when
  // the box's visible area would not fit at the content's scale.
  static Letterbox fit(double outputWidth, double outputHeight, const platform::Letterbox& box);
  static Letterbox of(double outputWidth, double outputHeight, const LetterboxSettings& settings = {}) {
    return fit(outputWidth, outputHeight, letterboxOf(outputWidth, outputHeight, settings));
  }
  Point toContent(double px, double py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
  Point toOutput(double x, double y) const { return {offsetX + x * scale, offsetY + y * scale}; }
  // The visible area in output pixels.
  double left() const { return offsetX - (visible.width - contentWidth) / 2 * scale; }
  double top() const { return offsetY - (visible.height - contentHeight) / 2 * scale; }
  double width() const { return visible.width * scale; }
  double height() const { return visible.height * scale; }
};

// The device profile of an output of this size. Its screen is cut to the visible area, so the
// screen edges the game computes stay on the backgrounds however wide the window is.
DeviceProfile profileFor(double outputWidth, double outputHeight, const LetterboxSettings& settings = {});

}  // namespace platform::sdl
