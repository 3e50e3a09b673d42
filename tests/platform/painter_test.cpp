/*
 * Checks what the painter asks of a backend, without drawing a pixel. Recorder stands in for the
 * backend and turns the drawing requests into lines of text, which the tests compare with lines
 * worked out by hand. Small builders make the commands in content units, and twice() maps them to
 * output pixels, so an expected line shows both the command's own transform and the mapping. The
 * last test leaves the canvas out and checks how changed areas become the output areas to repaint.
 */
#include "platform/painter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/commands.hpp"

namespace platform {
namespace {

// The arguments go through C varargs unchecked, so they must match the format: %g needs a double
// and %d an int. Text beyond 255 characters is cut off. %g drops trailing zeros, which keeps the
// expected lines short.
std::string format(const char* f, auto... args) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, args...);
  return buf;
}

// Flips are written after the size, as a rectangle keeps a positive size and carries its mirroring
// as flags.
std::string rect(const PixelRect& r) {
  return format("%g,%g %gx%g%s%s", r.x, r.y, r.w, r.h, r.flipX ? " flipX" : "", r.flipY ? " flipY" : "");
}

std::string rgb(const Color& c) { return format("%g,%g,%g", c.r, c.g, c.b); }

// Writes down what the painter asks of a backend. Pictures are in (at their size), coming, or
// missing; a text is 10 pixels wide per letter and its pixel size high.
class Recorder final : public Canvas {
 public:
  std::vector<std::string> calls;
  std::map<std::string, PictureSize> pictures;

  void clip(const PixelArea& a) override { calls.push_back(format("clip %d,%d %dx%d", a.x, a.y, a.w, a.h)); }
  void fill(const PixelRect& r, const Color& c, double alpha) override {
    calls.push_back("fill " + rect(r) + " " + rgb(c) + format(" %g", alpha));
  }
  void gradient(const PixelRect& r, const Color& top, const Color& bottom, double alpha) override {
    calls.push_back("gradient " + rect(r) + " " + rgb(top) + "-" + rgb(bottom) + format(" %g", alpha));
  }
  void outline(const PixelRect& outer, const PixelRect& inner, const Color& c, double alpha) override {
    calls.push_back("outline " + rect(outer) + " - " + rect(inner) + " " + rgb(c) + format(" %g", alpha));
  }
  // A file the test did not register gives a default PictureSize, which the cases with gone.png
  // rely on to mean missing.
  PictureSize pictureSize(const std::string& file) override {
    auto it = pictures.find(file);
    return it == pictures.end() ? PictureSize{} : it->second;
  }
  PictureState picture(const std::string& file, const PicturePart* part, const PixelRect& at, double alpha) override {
    const PictureState state = pictureSize(file).state;
    if (state != PictureState::missing) {
      const std::string from =
          part ? format(" from %g,%g %gx%g", part->from.x, part->from.y, part->size.width, part->size.height) : "";
      calls.push_back("picture " + file + from + " at " + rect(at) + format(" %g", alpha));
    }
    return state;
  }
  // Fixed measures make alignment easy to work out: "abc" at 20 pixels is 30x20. An empty text
  // measures 0x0.
  Size textSize(const std::string&, int pixelSize, const std::string& text) override {
    return {10.0 * static_cast<double>(text.size()), static_cast<double>(text.empty() ? 0 : pixelSize)};
  }
  void text(const std::string&, int pixelSize, const std::string& text, const PixelRect& at, const Color& tint,
            double alpha) override {
    calls.push_back(format("text \"%s\" %dpx at ", text.c_str(), pixelSize) + rect(at) + " " + rgb(tint) +
                    format(" %g", alpha));
  }
};

// Two output pixels per content unit, the content origin at (100, 0).
LetterboxMapping twice() {
  // A content point x, y lands at 100 + 2x, 2y.
  LetterboxMapping box;
  box.scale = 2;
  box.offsetX = 100;
  return box;
}

DrawCommand command(DrawOp op, Bounds r, Transform t = {}) {
  DrawCommand c = testing::command(op, r, t);
  // Wide enough to hold every command the builders make, so the clip plays no part unless a test
  // sets its own.
  c.clip = {-1000, -1000, 1000, 1000};
  return c;
}

DrawCommand sprite(const std::string& file) {
  DrawCommand c = command(DrawOp::sprite, {-5, -5, 5, 5}, {1, 1, 10, 10});
  c.file = file;
  c.frame = SheetFrame{};
  c.frame->x = 3;
  c.frame->y = 7;
  c.frame->width = 11;
  c.frame->height = 10;
  c.sheetWidth = 64;
  c.sheetHeight = 32;
  c.bounds = {-8, -8, 8, 8};
  return c;
}

// A picture at half alpha, mirrored left to right.
DrawCommand mirrored(const std::string& file) {
  // The mirroring is the negative x scale of the transform. The rectangle is symmetric about its
  // origin, so it covers the same pixels either way and only flipX tells them apart.
  DrawCommand c = command(DrawOp::image, {-5, -5, 5, 5}, {-1, 1, 10, 10});
  c.file = file;
  c.alpha = 0.5;
  return c;
}

// The transform puts the anchor at 200,40 on the output. The text is centred on it vertically, so
// its top is at 30, and the alignment sets the left edge: 200, 200 - 15 = 185 or 200 - 30 = 170.
DrawCommand text(TextAlign align) {
  DrawCommand c = command(DrawOp::text, {}, {1, 1, 50, 20});
  c.text = "abc";
  c.font = "f";
  c.size = 10;
  c.align = align;
  c.color = {1, 2, 3};
  return c;
}

// Each kind of command as a backend is asked to draw it: where, in what, and what stands in for a
// picture that cannot be drawn.
TEST(Painter, DecidesForEveryKindOfCommandOnce) {
  // A stroke straddles its edge. The 40x20 output rectangle at 120,10 with a stroke 4 pixels wide
  // grows by 2 on each side to 118,8 44x24, and its hole shrinks by 2 to 122,12 36x16.
  DrawCommand faded = command(DrawOp::strokeRect, {-10, -5, 10, 5}, {1, 1, 20, 10});
  faded.strokeWidth = 2;
  faded.color = {9, 8, 7};
  faded.alpha = 0.25;
  DrawCommand thin = faded;
  // Two units are 4 pixels wide, and the stroke takes 2 from each side, so no hole is left and the
  // outer rectangle is simply filled.
  thin.rect = {-1, -5, 1, 5};
  // The negative y scale must come out as flipY with the two colours still in their given order.
  // Swapping them as well would undo the flip.
  DrawCommand gradient = command(DrawOp::fillRect, {-10, -5, 10, 5}, {1, -1, 20, 10});
  gradient.fill = Fill::gradient({10, 20, 30}, {40, 50, 60});
  DrawCommand noFrame = sprite("sheet.png");
  noFrame.frame.reset();
  DrawCommand empty = text(TextAlign::left);
  empty.text = "";
  struct Case {
    const char* what;
    DrawCommand command;
    const char* call;  // none: nothing is drawn
  };
  // The twin sheet's picture is 96x64 for a sheet laid out as 64x32, so frame figures grow by 1.5
  // across and 2 down. Position and size are rounded separately: x 3 * 1.5 = 4.5 gives 5 and width
  // 11 * 1.5 = 16.5 gives 17, where rounding the edges would give 16.
  const Case cases[] = {
      {"a faded stroke", faded, "outline 118,8 44x24 - 122,12 36x16 9,8,7 0.25"},
      {"a stroke too thin for a hole", thin, "fill 136,8 8x24 9,8,7 0.25"},
      {"a gradient flipped upside down", gradient, "gradient 120,10 40x20 flipY 10,20,30-40,50,60 1"},
      {"a picture, mirrored", mirrored("card.png"), "picture card.png at 110,10 20x20 flipX 0.5"},
      {"a missing picture", mirrored("gone.png"), "fill 110,10 20x20 flipX 255,0,255 0.5"},
      {"a frame of a twin sheet", sprite("sheet.png"), "picture sheet.png from 5,14 17x20 at 110,10 20x20 1"},
      {"a frame of a missing sheet", sprite("gone.png"), "fill 104,4 32x32 255,0,255 1"},
      {"a sheet without the frame", noFrame, "fill 104,4 32x32 255,0,255 1"},
      {"a sheet still coming", sprite("coming.png"), nullptr},
      {"text on the left", text(TextAlign::left), "text \"abc\" 20px at 200,30 30x20 1,2,3 1"},
      {"text in the middle", text(TextAlign::center), "text \"abc\" 20px at 185,30 30x20 1,2,3 1"},
      {"text on the right", text(TextAlign::right), "text \"abc\" 20px at 170,30 30x20 1,2,3 1"},
      {"a text that shows nothing", empty, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder canvas;
    canvas.pictures["card.png"] = {PictureState::in, {40, 40}};
    canvas.pictures["sheet.png"] = {PictureState::in, {96, 64}};
    canvas.pictures["coming.png"] = {PictureState::loading, {}};
    paintCommand(canvas, c.command, twice());
    EXPECT_EQ(canvas.calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
  }
}

// A picture not yet in is noted where the command paints, to be painted again once it is.
TEST(Painter, NotesWherePicturesStillComing) {
  Recorder canvas;
  canvas.pictures["coming.png"] = {PictureState::loading, {}};
  canvas.pictures["sheet.png"] = {PictureState::in, {64, 32}};
  DrawCommand image = command(DrawOp::image, {-5, -5, 5, 5}, {1, 1, 10, 10});
  image.file = "coming.png";
  std::vector<Bounds> waiting;
  paintCommand(canvas, image, twice(), &waiting);
  paintCommand(canvas, sprite("coming.png"), twice(), &waiting);
  paintCommand(canvas, sprite("sheet.png"), twice(), &waiting);
  ASSERT_EQ(waiting.size(), 2U);
  // The areas are in content units, before the mapping: -5 to 5 moved by 10 is 5 to 15. The sprite
  // notes its rectangle too, not its wider bounds, and the picture already in notes nothing.
  for (const Bounds& b : waiting) EXPECT_TRUE(sameBounds(b, {5, 5, 15, 15}));
}

// A clip is set only when it changes, the visible area's again when a command goes back to it, and
// only the commands that reach the area painted are painted.
TEST(Painter, SetsEachClipOnceAndSkipsWhatMissesTheArea) {
  DrawList list;
  list.letterbox = Letterbox{};
  const Bounds whole = list.letterbox.area();
  auto box = [](double x, double y, const Bounds& clip) {
    DrawCommand c = command(DrawOp::fillRect, {-5, -5, 5, 5}, {1, 1, x, y});
    c.clip = clip;
    return c;
  };
  const Bounds panel{0, 0, 100, 50};
  // The first box has the visible area as its clip and no clip line comes before it, so painting
  // starts with that clip taken as set. The two panel boxes follow each other and share one clip
  // line.
  list.commands = {box(10, 10, whole), box(20, 10, panel), box(30, 10, panel), box(500, 900, whole),
                   box(40, 10, whole)};
  LetterboxMapping at;
  at.visible = list.letterbox.visible;
  at.content = list.letterbox.content;
  const PixelArea visible = visibleArea(at);
  // Worked out from the mapping, so the expected lines hold whatever size a default letterbox has.
  const std::string again = format("clip %d,%d %dx%d", visible.x, visible.y, visible.w, visible.h);

  Recorder all;
  paintCommands(all, list, at, nullptr);
  const std::vector<std::string> everything = {"fill 5,5 10x10 255,255,255 1",
                                               "clip 0,0 100x50",
                                               "fill 15,5 10x10 255,255,255 1",
                                               "fill 25,5 10x10 255,255,255 1",
                                               again,
                                               "fill 495,895 10x10 255,255,255 1",
                                               "fill 35,5 10x10 255,255,255 1"};
  EXPECT_EQ(all.calls, everything);

  Recorder part;
  // The box at 495,895 is far outside these 60x60 pixels and drops out, but the visible area's
  // clip must still come back after the panel for the box at 35,5.
  const PixelArea only{0, 0, 60, 60};
  paintCommands(part, list, at, &only, 1);
  const std::vector<std::string> near = {"clip 0,0 100x50", "fill 15,5 10x10 255,255,255 1",
                                         "fill 25,5 10x10 255,255,255 1", again, "fill 35,5 10x10 255,255,255 1"};
  EXPECT_EQ(part.calls, near);
}

// Order counts: the areas must come out in the order listed in the case.
bool same(const std::vector<PixelArea>& a, const std::vector<std::vector<int>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::vector<int>{a[i].x, a[i].y, a[i].w, a[i].h} != b[i]) return false;
  return true;
}

// Changed areas become output areas two pixels wider, within the output, grown over what must not
// be cut and joined where they then meet.
TEST(RepaintAreas, WidenWithinTheOutputAndJoinWhatMeets) {
  const LetterboxMapping box = twice();
  const auto none = [](const Bounds&) -> std::optional<Bounds> { return std::nullopt; };
  // A scaled picture across x 150..250 of the output: an area cutting it takes in all of it.
  const auto picture = [](const Bounds& a) -> std::optional<Bounds> {
    // An area that misses the picture or already holds its full width needs no growth, and nullopt
    // says so. Otherwise only the picture's own span is returned, with the area's rows kept.
    if (a.xMax <= 150 || a.xMin >= 250 || (a.xMin <= 150 && a.xMax >= 250)) return std::nullopt;
    return Bounds{150, a.yMin, 250, a.yMax};
  };
  struct Case {
    const char* what;
    std::vector<Bounds> changed;
    std::function<std::optional<Bounds>(const Bounds&)> widen;
    std::vector<std::vector<int>> areas;
  };
  // Content 0 to 10 is output 100 to 120, and two pixels more on each side make 98 to 122, while
  // the top stops at row 0. Content 11 to 20 widens to 120 to 142, so those two overlap and join
  // as 98 to 142, though unwidened they would be 2 pixels apart. In the last case 238 to 262 cuts
  // the picture and gains its span without losing its own end, giving 150 to 262.
  const Case cases[] = {
      {"one area", {{0, 0, 10, 10}}, none, {{98, 0, 24, 22}}},
      {"beyond the output", {{-60, -10, 0, 10}, {150, 190, 200, 300}}, none, {{0, 0, 102, 22}, {398, 378, 2, 22}}},
      {"two apart", {{0, 0, 10, 10}, {50, 0, 60, 10}}, none, {{98, 0, 24, 22}, {198, 0, 24, 22}}},
      {"two that meet", {{0, 0, 10, 10}, {11, 0, 20, 10}}, none, {{98, 0, 44, 22}}},
      {"grown over a picture", {{30, 0, 40, 10}}, picture, {{150, 0, 100, 22}}},
      {"grown into another", {{30, 0, 40, 10}, {70, 0, 80, 10}}, picture, {{150, 0, 112, 22}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PixelArea> areas = repaintAreas(c.changed, box, 400, 400, c.widen);
    EXPECT_TRUE(same(areas, c.areas)) << areas.size();
  }
}

}  // namespace
}  // namespace platform
