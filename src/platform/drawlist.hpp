#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/display.hpp"
#include "platform/letterbox.hpp"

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
  std::string file;  // an image, or a sprite's sheet; a backend may load a denser twin instead
  // Sprites: the sheet's frame number (from 1) and that frame, in the sheet's own coordinates;
  // the sheet's size in them (0: the picture's pixels), so a double-density twin is cut at the
  // same place; and the untrimmed frame, centred, which a backend fills when it cannot cut one.
  int frameNumber = 0;
  std::optional<SheetFrame> frame;  // none: the sheet has no such frame
  double sheetWidth = 0;
  double sheetHeight = 0;
  Bounds bounds;
  // Texts, measured and rasterised by the backend.
  std::string text;
  std::string font;
  double size = 0;
  TextAlign align = TextAlign::center;
  double dx = 0;
  double dy = 0;
};

// A frame's picture: what the tree shows, bottom first, inside the letterbox.
struct DrawList {
  Letterbox letterbox;
  std::vector<DrawCommand> commands;
  // What the tree holds but does not show now (hidden, fully transparent, a text with nothing to
  // show), in the same form. Nobody paints these; a backend keeps what they use loaded, since any
  // of them may show at the next frame.
  std::vector<DrawCommand> held;
  // A fingerprint of the picture: the letterbox and the commands, without their sources, so equal
  // pictures give equal digests and anything that changes the picture changes it.
  std::uint64_t digest() const;
};

// The tree under `stage` as a draw list. Hidden and fully transparent objects (and all their
// children) give nothing to paint; an embossed text gives its highlight at (+1, +1), its shadow at
// (-1, -1), then its fill. Every command is clipped to the letterbox's visible area.
DrawList drawList(const Stage& stage, const Letterbox& letterbox);

}  // namespace platform
