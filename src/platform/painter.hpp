#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/damage.hpp"
#include "platform/device.hpp"
#include "platform/drawlist.hpp"
#include "platform/letterbox.hpp"
#include "platform/pixels.hpp"

namespace platform {

// What a missing or unreadable picture is drawn as, on every backend.
constexpr Color placeholderColor{255, 0, 255};

// Where a picture is: it cannot be loaded, it is in (drawn), or it is still coming.
enum class PictureState { missing, in, loading };

struct PictureSize {
  PictureState state = PictureState::missing;
  Size pixels;  // when in
};

// A part of a picture, in its pixels: its top left corner and its size.
struct PicturePart {
  Point from;
  Size size;
};

// What a backend draws with, in output pixels. Pictures are named as the draw list names them;
// the backend picks the twin it shows at its scale.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Everything from now on is clipped to this area (and to what the backend paints of the output).
  virtual void clip(const PixelArea& area) = 0;
  virtual void fill(const PixelRect& rect, const Color& color, double alpha) = 0;
  // A vertical gradient from `top` to `bottom` over the rectangle, mirrored as it is placed.
  virtual void gradient(const PixelRect& rect, const Color& top, const Color& bottom, double alpha) = 0;
  // Fills what lies between the two rectangles, the inner one within the outer (outlineSides).
  virtual void outline(const PixelRect& outer, const PixelRect& inner, const Color& color, double alpha) = 0;
  virtual PictureSize pictureSize(const std::string& file) = 0;
  // The part of the picture (all of it when null) over the rectangle, mirrored as it is placed.
  virtual PictureState picture(const std::string& file, const PicturePart* part, const PixelRect& at, double alpha) = 0;
  // One line at a whole pixel size: its size in those pixels, nothing when it shows nothing.
  virtual Size textSize(const std::string& font, int pixelSize, const std::string& text) = 0;
  // The line over the rectangle (its size scaled), tinted.
  virtual void text(const std::string& font, int pixelSize, const std::string& text, const PixelRect& at,
                    const Color& tint, double alpha) = 0;
};

// The four sides of an outline between an outer rectangle and one inside it (top, bottom, left,
// right), in the rectangles' own arithmetic, so a backend that places in floats cuts them as it
// cuts the rest.
template <class Rect>
std::array<Rect, 4> outlineSides(const Rect& o, const Rect& i) {
  return {Rect{o.x, o.y, o.w, i.y - o.y}, Rect{o.x, i.y + i.h, o.w, o.y + o.h - (i.y + i.h)},
          Rect{o.x, i.y, i.x - o.x, i.h}, Rect{i.x + i.w, i.y, o.x + o.w - (i.x + i.w), i.h}};
}

// The visible area in whole output pixels, where everything is clipped.
PixelArea visibleArea(const LetterboxMapping& box);

// A sprite's frame in the pixels of a sheet this size: a twin sheet has more pixels than the
// sheet's own coordinates count. The command has a frame.
PicturePart spritePart(const DrawCommand& sprite, double sheetWidth, double sheetHeight);

// Paints one command placed by `box`. Where a picture is still coming, the area the command would
// paint (content units) is added to `waiting`, when given.
void paintCommand(Canvas& canvas, const DrawCommand& command, const LetterboxMapping& box,
                  std::vector<Bounds>* waiting = nullptr);

// Paints the list's commands from `from` on, only those that reach `only` when it is given, each
// in its own clip. The visible area's clip is set already.
void paintCommands(Canvas& canvas, const DrawList& list, const LetterboxMapping& box, const PixelArea* only,
                   std::size_t from = 0, std::vector<Bounds>* waiting = nullptr);

}  // namespace platform
