/*
 * Checks the geometry that fits a game's content plane onto a screen, and that Device passes on
 * the profile it was built from. The scale leads to the visible size, and that to the edges; the
 * free functions and Device must give the same numbers.
 */
#include "platform/device.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(DeviceTest, TheLetterboxFitsTheContentWholeAndShowsTheMargins) {
  struct Case {
    const char* what;
    double screenWidth, screenHeight;
    double scale;
    double visibleWidth, visibleHeight;
    ScreenEdges edges;
    Size content = defaultContentSize;  // the game's plane
  };
  const double tall = 1920 / 1.8;       // visible height on a 9:16 phone
  const double wide = 1280 / 0.703125;  // visible width in a 16:9 window
  // The scale is the smaller of width and height ratios, so the content fits whole. For the tablet
  // these are 1536 / 600 = 2.56 and 2048 / 1024 = 2; at 2 the screen shows 768 units across, and
  // the 168 left over split into 84 on each side, giving -84 and 684. A screen without a size
  // falls back to scale 1 and the content's own size.
  const Case cases[] = {
      {"the content size", 600, 1024, 1, 600, 1024, {0, 600, 0, 1024}},
      {"a tall phone", 1080, 1920, 1.8, 600, tall, {0, 600, -(tall - 1024) / 2, 1024 + (tall - 1024) / 2}},
      {"a wide tablet", 1536, 2048, 2, 768, 1024, {-84, 684, 0, 1024}},
      {"a landscape window", 1280, 720, 0.703125, wide, 1024, {-(wide - 600) / 2, 600 + (wide - 600) / 2, 0, 1024}},
      {"no size at all", 0, 0, 1, 600, 1024, {0, 600, 0, 1024}},
      // A game of another plane is fitted by its own size, not the default one.
      {"a landscape game on a square", 1600, 1600, 2, 800, 800, {0, 800, -150, 650}, {800, 500}},
      {"a landscape game without a size", 0, 0, 1, 800, 500, {0, 800, 0, 500}, {800, 500}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DOUBLE_EQ(letterboxScale(c.screenWidth, c.screenHeight, c.content), c.scale);
    const Size visible = visibleSize(c.screenWidth, c.screenHeight, c.content);
    EXPECT_DOUBLE_EQ(visible.width, c.visibleWidth);
    EXPECT_DOUBLE_EQ(visible.height, c.visibleHeight);
    DeviceProfile profile;
    profile.screenWidth = c.screenWidth;
    profile.screenHeight = c.screenHeight;
    profile.content = c.content;
    const Device device(profile);
    EXPECT_DOUBLE_EQ(device.pixelsPerUnit(), c.scale);
    // Edges worked out directly and those held by the device go through the same checks, so the
    // two ways cannot drift apart.
    for (const ScreenEdges& edges : {ScreenEdges::of(visible, c.content), device.edges()}) {
      EXPECT_DOUBLE_EQ(edges.left, c.edges.left);
      EXPECT_DOUBLE_EQ(edges.right, c.edges.right);
      EXPECT_DOUBLE_EQ(edges.top, c.edges.top);
      EXPECT_DOUBLE_EQ(edges.bottom, c.edges.bottom);
    }
  }
}

TEST(DeviceTest, ReportsTheProfile) {
  DeviceProfile profile;
  profile.platform = "Android";
  profile.apiLevel = 19;
  profile.screenWidth = 1080;
  profile.screenHeight = 1920;
  // The third value is the bottom inset. It is read back below as 48 although the scale is 1.8, so
  // insets are not converted to content units.
  profile.insets = {24, 0, 48, 0};
  const Device device(profile);
  EXPECT_EQ(device.platformName(), "Android");
  EXPECT_EQ(device.androidApiLevel(), 19);
  EXPECT_DOUBLE_EQ(device.pixelsPerUnit(), 1.8);
  EXPECT_DOUBLE_EQ(device.visible().height, 1920 / 1.8);
  EXPECT_DOUBLE_EQ(device.edges().top, -(1920 / 1.8 - 1024) / 2);
  EXPECT_EQ(device.safeInsets().bottom, 48);
  // A profile that sets no API level reports none, rather than a number such as 0.
  EXPECT_FALSE(Device(DeviceProfile{}).androidApiLevel().has_value());
}

}  // namespace
}  // namespace platform
