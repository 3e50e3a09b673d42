/*
 * Checks how a game's content plane is placed on an output and how the screen left over around it
 * is painted. The mapping test goes from output size to letterbox to scale and offsets, and
 * compares each with worked figures. The border tests share one constant border: one reads its
 * side colours at single heights, the other has borderRects cut it into rectangles. Those
 * rectangles are then turned into a map of which one painted each pixel, and the map is compared
 * with the border itself, pixel by pixel.
 */
#include "platform/letterbox.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

// A sky ramp down to row 512, then a step to one grass colour.
const LetterboxBorder border{
    {1, 2, 3}, {4, 5, 6}, {{{0, {0, 100, 0}}, {512, {0, 200, 0}}, {512, {90, 90, 90}}, {1024, {90, 90, 90}}}}};

// A game lays out on its own plane: the mapping scales, centres and clips by that plane's size.
TEST(LetterboxMapping, FitsTheGamesOwnContentPlane) {
  // The plane is the last pair, 800 by 500, with its origin at its top left corner. The first
  // pair, 1000 by 600, is the most that may show, so the margins reach 100 units to either side
  // and 50 above and below.
  const LetterboxSettings settings{{1000, 600}, LetterboxBorder::plain({0, 0, 0}), {800, 500}};
  struct Case {
    double width, height;
    double scale, offsetX, offsetY, left, top;
    Bounds area;
  };
  const Case cases[] = {
      {1600, 1000, 2, 0, 0, 0, 0, {0, 0, 800, 500}},
      {2000, 1000, 2, 200, 0, 0, 0, {-100, 0, 900, 500}},   // wider: the side margins show
      {1600, 1400, 2, 0, 200, 0, 100, {0, -50, 800, 550}},  // taller than the margins reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Letterbox box = letterboxOf(c.width, c.height, settings);
    const Bounds area = box.area();
    EXPECT_DOUBLE_EQ(area.xMin, c.area.xMin);
    EXPECT_DOUBLE_EQ(area.yMin, c.area.yMin);
    EXPECT_DOUBLE_EQ(area.xMax, c.area.xMax);
    EXPECT_DOUBLE_EQ(area.yMax, c.area.yMax);
    // At 1600x1400 the width sets the scale, 1600 / 800 = 2, and the 400 spare pixels of height
    // are halved into offsetY 200. The margin takes 50 units, or 100 pixels, of that, so the
    // visible area starts at row 100.
    const LetterboxMapping m = LetterboxMapping::fit(c.width, c.height, box);
    EXPECT_DOUBLE_EQ(m.scale, c.scale);
    EXPECT_DOUBLE_EQ(m.offsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(m.offsetY, c.offsetY);
    EXPECT_DOUBLE_EQ(m.left(), c.left);
    EXPECT_DOUBLE_EQ(m.top(), c.top);
    // The middle of the 800x500 plane lands on the middle of the output whatever the margins do:
    // 200 + 400 * 2 = 1000 for the 2000 wide case.
    const Point centre = m.toOutput(400, 250);
    EXPECT_DOUBLE_EQ(centre.x, c.width / 2);
    EXPECT_DOUBLE_EQ(centre.y, c.height / 2);
  }
}

TEST(LetterboxBorder, TheSidesAreLinearBetweenTheStopsAndHeldBeyondThem) {
  struct Case {
    double y;
    Color expected;
  };
  // Between the stops at 0 and 512 green climbs from 100 to 200, so 511.5 gives 100 + 100 * 511.5
  // / 512 = 199.90234375. Two stops share row 512, and the later one holds from exactly there on,
  // which makes the step a hard edge.
  const Case cases[] = {
      {-500, {0, 100, 0}}, {0, {0, 100, 0}},    {256, {0, 150, 0}},   {511.5, {0, 199.90234375, 0}},
      {512, {90, 90, 90}}, {800, {90, 90, 90}}, {5000, {90, 90, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    const Color got = border.sideAt(c.y);
    EXPECT_DOUBLE_EQ(got.r, c.expected.r);
    EXPECT_DOUBLE_EQ(got.g, c.expected.g);
    EXPECT_DOUBLE_EQ(got.b, c.expected.b);
  }
  EXPECT_EQ(LetterboxBorder::plain({7, 8, 9}).sideAt(-1), (Color{7, 8, 9}));
  EXPECT_EQ(LetterboxBorder::plain({7, 8, 9}).sideAt(2000), (Color{7, 8, 9}));
}

// Which rectangle paints each pixel of the output, or -1.
std::vector<int> owners(const std::vector<BorderRect>& rects, int width, int height) {
  // Row by row, with -1 for a pixel that no rectangle has touched.
  std::vector<int> owner(static_cast<std::size_t>(width) * height, -1);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const BorderRect& r = rects[i];
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) {
        // ADD_FAILURE lets the test go on, so the pixel has to be skipped here or the write below
        // would land outside the vector.
        if (x < 0 || y < 0 || x >= width || y >= height) {
          ADD_FAILURE() << "rectangle " << i << " reaches " << x << "," << y << ", off the output";
          continue;
        }
        int& o = owner[static_cast<std::size_t>(y) * width + x];
        if (o != -1) ADD_FAILURE() << x << "," << y << " painted twice";
        o = static_cast<int>(i);
      }
  }
  return owner;
}

// Every pixel beyond the visible area is painted once, with the colour of its place, and none
// inside it.
TEST(LetterboxBorder, RectanglesCoverExactlyTheScreenBeyondTheVisibleArea) {
  struct Case {
    const char* what;
    BorderLayout layout;  // at a tenth of a pixel per unit
  };
  const Case cases[] = {
      {"9:21, covered exactly", {60, 140, 0, 0, 60, 140, 0.1, 18.8}},
      {"taller than 9:21", {60, 150, 0, 5, 60, 140, 0.1, 23.8}},
      {"4:3, covered exactly", {77, 102, 0, 0, 77, 102, 0.1, 0}},
      {"wider than 4:3", {100, 102, 12, 0, 77, 102, 0.1, 0}},
      {"a kept area smaller than the output all round", {100, 120, 12, 9, 77, 102, 0.1, 9}},
      {"a visible area past the output's edges", {50, 80, 0, -3, 77, 102, 0.1, -3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BorderLayout& l = c.layout;
    const std::vector<BorderRect> rects = borderRects(border, l);
    // A side's rows of one colour are one rectangle.
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        if (rects[j].x == rects[i].x && rects[j].y == rects[i].y + rects[i].height) {
          // Only rectangles with the same x that touch top to bottom are compared. The left and
          // right columns may well share a colour on the same rows.
          EXPECT_FALSE(rects[j].color == rects[i].color) << "rows from " << rects[i].y << " and " << rects[j].y;
        }
    const std::vector<int> owner = owners(rects, l.outputWidth, l.outputHeight);
    for (int y = 0; y < l.outputHeight; ++y)
      for (int x = 0; x < l.outputWidth; ++x) {
        // The far edges are exclusive: from x 12 with width 77, the visible columns are 12 to 88.
        // In the last case the visible area covers the whole output, so no pixel may have an
        // owner.
        const bool inside =
            x >= l.visibleX && x < l.visibleX + l.visibleWidth && y >= l.visibleY && y < l.visibleY + l.visibleHeight;
        const int o = owner[static_cast<std::size_t>(y) * l.outputWidth + x];
        // This has to be fatal: past it, a pixel outside the visible area is known to have an
        // owner, so o can index rects below.
        ASSERT_EQ(o == -1, inside) << x << "," << y;
        if (inside) continue;
        // The strips above and below win over the sides, so they take the corners too. A side row
        // has the colour at its pixel's middle: at scale 0.1 and offset 0, row 51 reads 51.5 / 0.1
        // = 515 and is grass, where its top edge at 510 would still be sky.
        Color expected = y < l.visibleY                      ? border.above
                         : y >= l.visibleY + l.visibleHeight ? border.below
                                                             : border.sideAt((y + 0.5 - l.offsetY) / l.scale);
        // Rectangles carry whole channel values. Five units down the ramp green is 100.98, which
        // is painted as 101.
        expected = {std::round(expected.r), std::round(expected.g), std::round(expected.b)};
        ASSERT_EQ(rects[static_cast<std::size_t>(o)].color, expected) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace platform
