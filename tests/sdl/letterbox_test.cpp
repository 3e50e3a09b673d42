/*
 * Checks how the game's plane of 600 by 1024 units is placed on an output of any shape.
 * LetterboxMapping::of() takes the scale from that plane and works out how much around it is
 * visible, while fit() starts from a visible area already chosen and makes it fit whole.
 * profileFor() turns the same rules into the screen edges and pixel density the game lays out
 * with. The tests are tables of output sizes whose expected figures can be worked out by hand.
 */
#include "platform/sdl/letterbox.hpp"

#include <gtest/gtest.h>

#include "config.hpp"

namespace {

using platform::LetterboxMapping;

// Backgrounds of 768 by 1400 units, the game's.
const platform::LetterboxSettings& settings = quilbo::config::displayProfile().letterbox;

TEST(Letterbox, ScalesUniformlyCentresAndCapsTheVisibleArea) {
  struct Case {
    double width, height;
    double scale, offsetX, offsetY, visibleWidth, visibleHeight;
  };
  // The scale is the smaller of width / 600 and height / 1024, and the offset is half of what is
  // left over. For 768 by 1024 that is 1 and (768 - 600) / 2 = 84. The visible area is the output
  // in units, capped at 768 by 1400, so 1401 high still shows 1400 while the offset grows to
  // 188.5.
  const Case cases[] = {
      {600, 1024, 1, 0, 0, 600, 1024},
      {300, 512, 0.5, 0, 0, 600, 1024},
      {768, 1024, 1, 84, 0, 768, 1024},
      {600, 1300, 1, 0, 138, 600, 1300},
      {600, 1400, 1, 0, 188, 600, 1400},  // 9:21, the tallest shape the backgrounds cover
      {600, 1401, 1, 0, 188.5, 600, 1400},
      {1920, 1080, 1080.0 / 1024, (1920 - 600 * 1080.0 / 1024) / 2, 0, 768, 1024},  // landscape monitor
      {600, 2000, 1, 0, 488, 600, 1400},
      {1200, 2048, 2, 0, 0, 600, 1024},
  };
  for (const Case& c : cases) {
    LetterboxMapping box = LetterboxMapping::of(c.width, c.height, settings);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_DOUBLE_EQ(box.offsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(box.offsetY, c.offsetY);
    EXPECT_DOUBLE_EQ(box.visible.width, c.visibleWidth);
    EXPECT_DOUBLE_EQ(box.visible.height, c.visibleHeight);
    // The middle of the plane must land in the middle of the output for each shape, and
    // toContent() must undo toOutput().
    platform::Point centre = box.toOutput(300, 512);
    EXPECT_DOUBLE_EQ(centre.x, c.width / 2);
    EXPECT_DOUBLE_EQ(centre.y, c.height / 2);
    platform::Point back = box.toContent(centre.x, centre.y);
    EXPECT_DOUBLE_EQ(back.x, 300);
    EXPECT_DOUBLE_EQ(back.y, 512);
  }
}

// A visible area kept from an output of another shape is shown whole, centred, never cut.
TEST(Letterbox, AVisibleAreaFromAnotherOutputFitsWhole) {
  struct Case {
    double width, height;
    platform::Size visible;
    double scale, left, top;
  };
  // Here the scale comes from the visible area. For 768 by 1024 on an output of 600 by 1024 it is
  // 600 / 768, or 0.78125; the height becomes 800 and the top (1024 - 800) / 2 = 112.
  const Case cases[] = {
      {600, 1024, {768, 1024}, 600.0 / 768, 0, 112},                   // wide at first, then narrower
      {768, 1024, {600, 1024}, 1, 84, 0},                              // narrow at first, then wider
      {1920, 1080, {768, 1300}, 1080.0 / 1300, 640.9846153846154, 0},  // taller area, full screen
      {600, 1024, {600, 1024}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    LetterboxMapping box = LetterboxMapping::fit(c.width, c.height, {c.visible, {}});
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_NEAR(box.left(), c.left, 1e-9);
    EXPECT_NEAR(box.top(), c.top, 1e-9);
    // Neither side may run past the output; the tiny allowance is for rounding.
    EXPECT_LE(box.left() + box.width(), c.width + 1e-9);
    EXPECT_LE(box.top() + box.height(), c.height + 1e-9);
    platform::Point centre = box.toOutput(300, 512);
    EXPECT_DOUBLE_EQ(centre.x, c.width / 2);
    EXPECT_DOUBLE_EQ(centre.y, c.height / 2);
  }
}

// The game lays out to the screen edges, so they stay where the backgrounds reach, however far
// the window goes past them.
TEST(Letterbox, DeviceProfileKeepsTheScreenEdgesOnTheBackgrounds) {
  struct Case {
    double width, height;
    platform::ScreenEdges edges;
    double pixelsPerUnit;
  };
  // Edges are in units from the plane's top left corner, so extra room gives negative values: 768
  // visible units reach from -84 to 684. The phone has scale 1080 / 600 = 1.8 and shows 2400 /
  // 1.8, about 1333 units of height, or some 155 beyond the plane at each end.
  const Case cases[] = {
      {768, 1024, {-84, 684, 0, 1024}, 1},                                                    // 4:3
      {1000, 1024, {-84, 684, 0, 1024}, 1},                                                   // wider
      {1920, 1080, {-84, 684, 0, 1024}, 1080.0 / 1024},                                       // a landscape monitor
      {600, 1300, {0, 600, -138, 1162}, 1},                                                   //
      {600, 1400, {0, 600, -188, 1212}, 1},                                                   // 9:21
      {600, 1500, {0, 600, -188, 1212}, 1},                                                   // taller
      {1080, 2400, {0, 600, -(2400 / 1.8 - 1024) / 2, 1024 + (2400 / 1.8 - 1024) / 2}, 1.8},  // a 20:9 phone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    platform::Device device(platform::sdl::profileFor(c.width, c.height, settings));
    EXPECT_DOUBLE_EQ(device.edges().left, c.edges.left);
    EXPECT_DOUBLE_EQ(device.edges().right, c.edges.right);
    EXPECT_DOUBLE_EQ(device.edges().top, c.edges.top);
    EXPECT_DOUBLE_EQ(device.edges().bottom, c.edges.bottom);
    EXPECT_DOUBLE_EQ(device.pixelsPerUnit(), c.pixelsPerUnit);
    EXPECT_EQ(device.platformName(), "desktop");
  }
}

// The window's device lays out on the plane its settings name.
TEST(Letterbox, TheWindowsDeviceHasTheGamesContentPlane) {
  // An output of 2000 by 1000 allows a scale of 2.5 across but 2 down, so 2 holds. It then shows
  // 1000 by 500 units: 100 extra on each side of the 800 wide plane, just within the 1000 the
  // first size allows, and none above or below.
  const platform::LetterboxSettings own{{1000, 600}, {}, {800, 500}};
  const platform::Device device(platform::sdl::profileFor(2000, 1000, own));
  EXPECT_DOUBLE_EQ(device.content().width, 800);
  EXPECT_DOUBLE_EQ(device.content().height, 500);
  EXPECT_DOUBLE_EQ(device.pixelsPerUnit(), 2);
  EXPECT_DOUBLE_EQ(device.edges().left, -100);
  EXPECT_DOUBLE_EQ(device.edges().right, 900);
  EXPECT_DOUBLE_EQ(device.edges().top, 0);
  EXPECT_DOUBLE_EQ(device.edges().bottom, 500);
}

}  // namespace
