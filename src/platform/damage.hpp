#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "platform/drawlist.hpp"

namespace platform {

// Where a command may put paint, in content units, within its clip: its placed rectangle, a
// stroke's half width beyond it, a text's generous box (its glyphs are measured by the backend).
// None: it paints nothing visible.
std::optional<Bounds> paintedBounds(const DrawCommand& command);

// Areas that meet (touching counts) become their union, until none do.
void joinMeeting(std::vector<Bounds>& areas);

// The areas that differ between two pictures, in content units: the bounds of every command that
// changed, came or went, before and after, and of those whose order changed, joined where they
// meet and, beyond `most` areas, where joining adds the least. None: the pictures are the same. A
// different letterbox changes the whole of it.
std::vector<Bounds> changedAreas(const DrawList& before, const DrawList& after, std::size_t most = 16);

// The same bounds to the last bit.
bool sameBounds(const Bounds& a, const Bounds& b);

// An area of the output in whole pixels.
struct PixelArea {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// Where a command may put paint on the output, in pixels: within its bounds, a pixel or two more
// where edges are rounded and smoothed. None: it paints nothing.
std::optional<Bounds> outputReach(const DrawCommand& command, const LetterboxMapping& box);
bool reaches(const DrawCommand& command, const LetterboxMapping& box, const PixelArea& area);

// What a backend must paint whole with an output area (in pixels) once it paints any of it: the
// area grown over what it would cut, or none when it cuts nothing.
using WidenArea = std::function<std::optional<Bounds>(const Bounds& area)>;

// The output areas to repaint for the changed areas (content units) on an output of this size:
// each two pixels wider on every side (edges are rounded, smoothed pictures reach a little beyond
// their rectangles), within the output, grown by `widen` until none cuts what must be painted
// whole, and apart (areas that meet become one, so no pixel is painted twice).
std::vector<PixelArea> repaintAreas(const std::vector<Bounds>& changed, const LetterboxMapping& box, int outputWidth,
                                    int outputHeight, const WidenArea& widen);

}  // namespace platform
