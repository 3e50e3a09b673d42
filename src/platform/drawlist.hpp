#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"

namespace platform {

// Maps a point of an object's own space (its centre is 0,0) to content units: t + s * local.
struct Transform {
  double sx = 1;
  double sy = 1;
  double tx = 0;
  double ty = 0;
  Point apply(Point p) const { return {tx + sx * p.x, ty + sy * p.y}; }
  friend bool operator==(const Transform&, const Transform&) = default;
};

// What part of the content plane a backend shows and what lies around it. The backgrounds cover
// `maxVisible`; past it (a very wide or tall window) the screen shows `border`.
struct LetterboxSettings {
  Size maxVisible{contentWidth, contentHeight};
  Color border{0, 0, 0};
  friend bool operator==(const LetterboxSettings&, const LetterboxSettings&) = default;
};

// The visible part of the content plane, centred on the content area, in content units.
struct Letterbox {
  Size visible{contentWidth, contentHeight};
  Color border{0, 0, 0};
  Bounds area() const;  // the visible area, where every command is clipped
  friend bool operator==(const Letterbox&, const Letterbox&) = default;
};

enum class DrawOp {
  fillRect,    // `rect` filled with `fill` (solid or a vertical gradient)
  strokeRect,  // the outline of `rect`, `strokeWidth` wide, straddling its edge, in `color`
  image,       // `file` stretched over `rect`
  sprite,      // `frame` of the sheet `file` over `rect`; `bounds` is the untrimmed frame
  text,        // one line of `text` in `font` at `size`, `align`ed at local (dx, dy), in `color`
};
const char* toString(DrawOp op);

// One thing to paint, in content units: everything a backend needs, nothing it must look up in
// the display tree. Rectangles are in the object's own space; `transform` places them.
struct DrawCommand {
  DrawOp op = DrawOp::fillRect;
  std::uint64_t source = 0;  // the display object it came from (DisplayObject::id())
  Transform transform;
  double alpha = 1;  // the product of every alpha down the tree
  Bounds clip;       // content units
  Bounds rect;       // own space
  Fill fill;
  Color color{255, 255, 255};
  double strokeWidth = 0;
  std::string file;
  // Sprites: the frame's rectangle in the sheet's own coordinates, and the sheet's size in
  // them (0: the picture's pixels), so a double-density twin is cut at the same place.
  std::optional<SheetFrame> frame;  // none: the sheet has no such frame (drawn as a placeholder)
  Bounds bounds;
  double sheetWidth = 0;
  double sheetHeight = 0;
  // Texts
  std::string text;
  std::string font;
  double size = 0;
  TextAlign align = TextAlign::center;
  double dx = 0;
  double dy = 0;

  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

struct DrawList {
  Letterbox letterbox;
  std::vector<DrawCommand> commands;
  // A fingerprint of what the list paints; equal lists paint the same picture.
  std::uint64_t digest() const;
};

// The visible tree as a flat list, bottom first. Hidden and fully transparent objects (and all
// their children) give nothing; an embossed text gives its highlight, its shadow, then its fill.
DrawList drawList(const Stage& stage, const Letterbox& letterbox);

// The letterbox of an output of this size in pixels: content scaled uniformly until it fits
// whole, the margins shown up to `settings.maxVisible`.
Letterbox letterboxOf(double outputWidth, double outputHeight, const LetterboxSettings& settings);

}  // namespace platform
