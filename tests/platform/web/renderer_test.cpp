/*
 * Paints draw lists through the web renderer and compares the calls that reach the fake page, line
 * by line. A renderer gets its output size first, since the letterbox placed in the draw list
 * follows from it, and paint then turns content units into device pixels. The content is 600 by
 * 1024 units, so an output of 1200 by 2048 doubles every coordinate. Further tests cover the
 * border, the choice of denser pictures and a visible area kept through a resize.
 */
#include "platform/web/renderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_page.hpp"
#include "platform/commands.hpp"

namespace {

using platform::Bounds;
using platform::Color;
using platform::DrawCommand;
using platform::DrawList;
using platform::DrawOp;
using platform::Fill;
using platform::Transform;

// Up to 768 by 1300 units may show around the content; the rest of the canvas is border in this
// one colour, which appears in the expected "begin" lines.
const platform::LetterboxSettings settings{{768, 1300}, platform::LetterboxBorder::plain({18, 18, 22})};

class WebRenderer : public ::testing::Test {
 protected:
  WebRenderer() { fakePage() = FakePage{}; }

  // The paint calls for one command on an output of this size, between begin and end.
  std::vector<std::string> paintOne(DrawCommand c, double width, double height) {
    // A new renderer for each command, so no size or clip carries over from the case before.
    platform::web::Renderer renderer(settings);
    renderer.setOutputSize(width, height);
    DrawList list;
    list.letterbox = renderer.letterbox();
    // The same clip that painting begins with, so no "clip" line comes before the command's own
    // calls.
    c.clip = list.letterbox.area();
    list.commands.push_back(c);
    fakePage().calls.clear();
    renderer.paint(list);
    std::vector<std::string> calls = fakePage().calls;
    // Drops the "begin" and "end" lines. With fewer than two calls the shortened range would be
    // invalid, so such a list is returned whole for the comparison to show.
    if (calls.size() >= 2) calls = {calls.begin() + 1, calls.end() - 1};
    return calls;
  }
};

using platform::testing::command;

// What each kind of command becomes on a canvas at two pixels per unit: where it lands, mirrored
// how, and what stands in for what cannot be drawn.
TEST_F(WebRenderer, PlacesEveryKindOfCommandAsTheDesktopDoes) {
  struct Case {
    const char* what;
    DrawCommand command;
    std::vector<std::string> calls;
  };
  // The last four numbers are the scales and the position. A rect of -10 to 10 by -5 to 5 placed
  // at 100,50 starts at 90,45 and is 20 by 10 units, which doubles to 180,90 and 40x20. The
  // negative y scale shows up as swapped colours, not as a flip.
  DrawCommand gradient = command(DrawOp::fillRect, {-10, -5, 10, 5}, {1, -1, 100, 50});
  gradient.fill = Fill::gradient({10, 20, 30}, {40, 50, 60});
  DrawCommand image = command(DrawOp::image, {-10, -5, 10, 5}, {-1, 1, 100, 50});
  image.file = "images/a.png";
  image.alpha = 0.5;
  DrawCommand missing = image;
  missing.file = "images/missing.png";
  DrawCommand stroke = command(DrawOp::strokeRect, {-10, -10, 10, 10}, {1, 1, 100, 100});
  stroke.strokeWidth = 2;
  stroke.color = {1, 2, 3};
  // Two units across with a line two units wide: the inner edges meet at 200, so a single fill
  // from 196 to 204 replaces the four strips.
  DrawCommand thin = stroke;
  thin.rect = {-1, -1, 1, 1};
  // The frame is given in pixels of the 100 by 50 sheet. The twin measures 200 by 100, so the part
  // cut from it doubles to 20,10 and 40x20 while the place on the canvas stays the same.
  DrawCommand sprite = command(DrawOp::sprite, {-10, -5, 10, 5}, {1, 1, 100, 50});
  sprite.file = "images/sheet.png";
  sprite.frame = platform::SheetFrame{10, 5, 20, 10};
  sprite.sheetWidth = 100;
  sprite.sheetHeight = 50;
  DrawCommand noFrame = sprite;
  noFrame.frame.reset();
  noFrame.bounds = {-20, -10, 20, 10};
  // Size 20 is set at 40 pixels, where four glyphs measure 80 by 48; centred on 600,200 that
  // starts at 560,176.
  DrawCommand text = command(DrawOp::text, {}, {1, 1, 300, 100});
  text.text = "Menu";
  text.font = "f.ttf";
  text.size = 20;
  text.color = {7, 8, 9};
  DrawCommand left = text;
  left.align = platform::TextAlign::left;
  // The offset is in units: 300 + 5 doubles to 610. The height is still centred on the position.
  left.dx = 5;
  const std::vector<Case> cases = {
      {"a solid fill",
       command(DrawOp::fillRect, {-10, -5, 10, 5}, {1, 1, 100, 50}),
       {"fill 180,90 40x20 255,255,255 1"}},
      {"a gradient upside down", gradient, {"gradient 180,90 40x20 40,50,60-10,20,30 1"}},
      {"a mirrored picture", image, {"image images/a.png at 180,90 40x20 flipX 0.5"}},
      {"a picture that cannot load", missing, {"fill 180,90 40x20 255,0,255 0.5"}},
      {"an outline straddling its edge",
       stroke,
       {"fill 178,178 44x4 1,2,3 1", "fill 178,218 44x4 1,2,3 1", "fill 178,182 4x36 1,2,3 1",
        "fill 218,182 4x36 1,2,3 1"}},
      {"an outline with nothing inside", thin, {"fill 196,196 8x8 1,2,3 1"}},
      {"a sprite cut from the denser twin", sprite, {"image images/sheet@2x.png from 20,10 40x20 at 180,90 40x20 1"}},
      {"a sprite without its frame", noFrame, {"fill 160,80 80x40 255,0,255 1"}},
      {"a centred text", text, {"text \"Menu\" f.ttf 40px at 560,176 80x48 7,8,9 1"}},
      {"a text from its left end", left, {"text \"Menu\" f.ttf 40px at 610,176 80x48 7,8,9 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // a.png has no twin here, so even at two pixels per unit the plain file is drawn.
    fakePage().images = {
        {"images/a.png", {20, 10}}, {"images/sheet.png", {100, 50}}, {"images/sheet@2x.png", {200, 100}}};
    EXPECT_EQ(paintOne(c.command, 1200, 2048), c.calls);
  }
}

TEST_F(WebRenderer, FillsTheBorderAndClipsOnlyWhereTheClipChanges) {
  platform::web::Renderer renderer(settings);
  // Wider than the content at its scale: the margins show up to what the settings allow.
  renderer.setOutputSize(800, 1024);
  DrawList list;
  list.letterbox = renderer.letterbox();
  const Bounds area = list.letterbox.area();
  DrawCommand a = command(DrawOp::fillRect, {0, 0, 10, 10});
  a.clip = area;
  DrawCommand b = a;
  b.clip = {100, 100, 200, 150};
  DrawCommand c = a;
  // The first command shares the clip set by "begin", the second changes it, the third repeats it
  // and the fourth returns to the visible area: two "clip" lines for four commands.
  list.commands = {a, b, b, c};
  renderer.paint(list);
  EXPECT_EQ(fakePage().calls, (std::vector<std::string>{
                                  "begin 18,18,22 16,0 768x1024",
                                  "fill 100,0 10x10 255,255,255 1",
                                  "clip 200,100 100x50",
                                  "fill 100,0 10x10 255,255,255 1",
                                  "fill 100,0 10x10 255,255,255 1",
                                  "clip 16,0 768x1024",
                                  "fill 100,0 10x10 255,255,255 1",
                                  "end",
                              }));
}

// Past what the backgrounds cover, the canvas gets the desktop's border: the colour above and the
// one below, and at the sides one fill for each run of rows of one colour; then the visible
// area's clip again for the commands.
TEST_F(WebRenderer, PaintsTheBorderAsTheDesktopDoesWhereItIsNotOneColour) {
  // The colours above and below come first, then the side colours by row. Two stops at 512 make a
  // hard edge there, so each side splits into two runs of 512 rows.
  const platform::LetterboxSettings edges{
      {768, 1400},
      {{1, 2, 3}, {4, 5, 6}, {{{0, {10, 10, 10}}, {512, {10, 10, 10}}, {512, {20, 20, 20}}, {1024, {20, 20, 20}}}}}};
  struct Case {
    double width, height;
    std::vector<std::string> calls;
  };
  // At scale 1, a height of 1500 leaves 50 rows above and below the 1400 allowed, and a width of
  // 1000 leaves 116 columns beside the 768. The clip must first widen to the whole canvas, as
  // "begin" has limited painting to the visible area.
  const Case cases[] = {
      {600, 1400, {"begin 1,2,3 0,0 600x1400", "end"}},  // 9:21: covered
      {600,
       1500,
       {"begin 1,2,3 0,50 600x1400", "clip 0,0 600x1500", "fill 0,0 600x50 1,2,3 1", "fill 0,1450 600x50 4,5,6 1",
        "clip 0,50 600x1400", "end"}},
      {1000,
       1024,
       {"begin 1,2,3 116,0 768x1024", "clip 0,0 1000x1024", "fill 0,0 116x512 10,10,10 1",
        "fill 884,0 116x512 10,10,10 1", "fill 0,512 116x512 20,20,20 1", "fill 884,512 116x512 20,20,20 1",
        "clip 116,0 768x1024", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // Clears the calls of the case before, which would otherwise stay at the head of the list.
    fakePage() = FakePage{};
    platform::web::Renderer renderer(edges);
    renderer.setOutputSize(c.width, c.height);
    DrawList list;
    list.letterbox = renderer.letterbox();
    renderer.paint(list);
    EXPECT_EQ(fakePage().calls, c.calls);
  }
}

TEST_F(WebRenderer, TakesTheDenserTwinFromOneAndAHalfPixelsPerUnitWhenTheSiteHasIt) {
  struct Case {
    double outputWidth;
    bool twinOnSite;
    const char* drawn;
  };
  // The scale is the width over 600: 899 falls just short of 1.5 and 900 meets it exactly. At 1800
  // the twin is wanted but absent, so the plain picture is used.
  for (const Case& c : std::vector<Case>{{600, true, "images/a.png"},
                                         {899, true, "images/a.png"},
                                         {900, true, "images/a@2x.png"},
                                         {1800, false, "images/a.png"}}) {
    SCOPED_TRACE(c.outputWidth);
    // Replaces the whole map, which also removes a twin added by an earlier case.
    fakePage().images = {{"images/a.png", {10, 10}}};
    if (c.twinOnSite) fakePage().images["images/a@2x.png"] = {20, 20};
    platform::web::Renderer renderer(settings);
    // Keeps the content's shape, so width and height agree on the scale.
    renderer.setOutputSize(c.outputWidth, c.outputWidth / 600 * 1024);
    EXPECT_EQ(renderer.imagePath("images/a.png"), c.drawn);
  }
}

// A resize later shows what the first size showed, letterboxed, so nothing laid out for the
// first screen's edges leaves the screen.
TEST_F(WebRenderer, AKeptVisibleAreaStaysWholeInAnotherShape) {
  platform::web::Renderer renderer(settings);
  renderer.setOutputSize(600, 1300);
  // Must come while the first size is set, as it fixes the 600 by 1300 units visible at that
  // moment.
  renderer.keepVisibleArea();
  renderer.setOutputSize(1300, 600);
  const platform::Letterbox box = renderer.letterbox();
  EXPECT_DOUBLE_EQ(box.visible.width, 600);
  EXPECT_DOUBLE_EQ(box.visible.height, 1300);
  // Height is now the tight side, so all 1300 kept units share 600 pixels. Fitting just the 1024
  // units of content would give a larger scale and push the outer rows off the screen.
  EXPECT_DOUBLE_EQ(renderer.mapping().scale, 600.0 / 1300);
}

}  // namespace
