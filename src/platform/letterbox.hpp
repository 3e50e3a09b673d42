#pragma once

#include <array>
#include <vector>

#include "platform/color.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"

namespace platform {

// One colour of the sides beyond the visible area, at a row of the content plane.
struct SideStop {
  double y = 0;
  Color color;
  friend bool operator==(const SideStop&, const SideStop&) = default;
};

// What the screen shows beyond the visible area, so that the backgrounds' edges seem to go on:
// one colour above it and one below it, across the whole screen, and beside it a colour for
// each row, linear between the stops (in order of y), held past the first and the last; two
// stops on one row make a step.
struct LetterboxBorder {
  Color above;
  Color below;
  std::array<SideStop, 4> sides{};
  // The colour beside the visible area at content row `y`.
  Color sideAt(double y) const;
  // The same colour all round.
  static constexpr LetterboxBorder plain(Color c) { return {c, c, {{{0, c}, {0, c}, {0, c}, {0, c}}}}; }
  friend bool operator==(const LetterboxBorder&, const LetterboxBorder&) = default;
};

// The game's content plane, how much of its margins a backend may show and what lies around them.
// A game whose backgrounds reach past the content area says how far; by default nothing past the
// content area shows, and the rest of the screen is black.
struct LetterboxSettings {
  Size maxVisible = defaultContentSize;
  LetterboxBorder border;
  Size content = defaultContentSize;
};

// The visible part of the content plane, centred on the content area, in content units, and what
// the screen shows around it.
struct Letterbox {
  Size visible = defaultContentSize;
  LetterboxBorder border;
  Size content = defaultContentSize;
  // The visible area, where everything is clipped.
  Bounds area() const;
  friend bool operator==(const Letterbox& a, const Letterbox& b) {
    return a.content.width == b.content.width && a.content.height == b.content.height &&
           a.visible.width == b.visible.width && a.visible.height == b.visible.height && a.border == b.border;
  }
};

// The letterbox of an output of this size (in any unit, pixels say): the content scaled uniformly
// until it fits whole, and as much of the margins as fits, up to `settings.maxVisible`.
Letterbox letterboxOf(double outputWidth, double outputHeight, const LetterboxSettings& settings);

// Content units to output pixels: the content area scaled uniformly until it fits, centred, and
// the engine's visible area around it. Every backend maps its output through this, so a window and
// a page place, clip and hit-test alike.
struct LetterboxMapping {
  double scale = 1;    // output pixels per content unit
  double offsetX = 0;  // output pixel of content x = 0
  double offsetY = 0;
  Size visible = defaultContentSize;  // content units
  Size content = defaultContentSize;

  // The mapping for an output of this size showing `box`, scaled down further when the box's
  // visible area would not fit at the content's scale.
  static LetterboxMapping fit(double outputWidth, double outputHeight, const Letterbox& box);
  static LetterboxMapping of(double outputWidth, double outputHeight, const LetterboxSettings& settings = {}) {
    return fit(outputWidth, outputHeight, letterboxOf(outputWidth, outputHeight, settings));
  }
  Point toContent(double px, double py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
  Point toOutput(double x, double y) const { return {offsetX + x * scale, offsetY + y * scale}; }
  // The visible area in output pixels.
  double left() const { return offsetX - (visible.width - content.width) / 2 * scale; }
  double top() const { return offsetY - (visible.height - content.height) / 2 * scale; }
  double width() const { return visible.width * scale; }
  double height() const { return visible.height * scale; }
};

// A rectangle of output pixels beyond the visible area and its colour (whole channel values).
struct BorderRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  Color color;
};

// Where the visible area lies on an output, in whole pixels, and where content row 0 is.
struct BorderLayout {
  int outputWidth = 0;
  int outputHeight = 0;
  int visibleX = 0;
  int visibleY = 0;
  int visibleWidth = 0;
  int visibleHeight = 0;
  double scale = 1;    // output pixels per content unit
  double offsetY = 0;  // output row of content row 0
};

// The rectangles that paint `border` on all of the output outside the visible area: above and
// below it across the whole width, and beside it one for each run of rows of one colour, so every
// backend paints the same pixels with plain fills.
std::vector<BorderRect> borderRects(const LetterboxBorder& border, const BorderLayout& layout);

}  // namespace platform
