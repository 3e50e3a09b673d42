#include "platform/sdl/letterbox.hpp"

#include <gtest/gtest.h>

namespace {

using platform::sdl::Letterbox;

// Backgrounds of 768 by 1300 units, as the game's.
const platform::LetterboxSettings settings{{768, 1300}, platform::LetterboxBorder::plain({18, 18, 22})};

TEST(Letterbox, ScalesUniformlyCentresAndCapsTheVisibleArea) {
  struct Case {
    double width, height;
    double scale, offsetX, offsetY, visibleWidth, visibleHeight;
  };
  const Case cases[] = {
      {600, 1024, 1, 0, 0, 600, 1024},
      {300, 512, 0.5, 0, 0, 600, 1024},
      {768, 1024, 1, 84, 0, 768, 1024},
      {600, 1300, 1, 0, 138, 600, 1300},
      {1920, 1080, 1080.0 / 1024, (1920 - 600 * 1080.0 / 1024) / 2, 0, 768, 1024},  // landscape monitor
      {600, 2000, 1, 0, 488, 600, 1300},
      {1200, 2048, 2, 0, 0, 600, 1024},
  };
  for (const Case& c : cases) {
    Letterbox box = Letterbox::of(c.width, c.height, settings);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_DOUBLE_EQ(box.offsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(box.offsetY, c.offsetY);
    EXPECT_DOUBLE_EQ(box.visible.width, c.visibleWidth);
    EXPECT_DOUBLE_EQ(box.visible.height, c.visibleHeight);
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
  const Case cases[] = {
      {600, 1024, {768, 1024}, 600.0 / 768, 0, 112},                   // wide at first, then narrower
      {768, 1024, {600, 1024}, 1, 84, 0},                              // narrow at first, then wider
      {1920, 1080, {768, 1300}, 1080.0 / 1300, 640.9846153846154, 0},  // taller area, full screen
      {600, 1024, {600, 1024}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Letterbox box = Letterbox::fit(c.width, c.height, {c.visible, {}});
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_DOUBLE_EQ(box.scale, c.scale);
    EXPECT_NEAR(box.left(), c.left, 1e-9);
    EXPECT_NEAR(box.top(), c.top, 1e-9);
    EXPECT_LE(box.left() + box.width(), c.width + 1e-9);
    EXPECT_LE(box.top() + box.height(), c.height + 1e-9);
    platform::Point centre = box.toOutput(300, 512);
    EXPECT_DOUBLE_EQ(centre.x, c.width / 2);
    EXPECT_DOUBLE_EQ(centre.y, c.height / 2);
  }
}

TEST(Letterbox, DeviceProfileKeepsTheScreenEdgesOnTheBackgrounds) {
  platform::Device wide(platform::sdl::profileFor(1920, 1080, settings));
  EXPECT_DOUBLE_EQ(wide.edges().left, -84);
  EXPECT_DOUBLE_EQ(wide.edges().right, 684);
  EXPECT_DOUBLE_EQ(wide.edges().top, 0);
  EXPECT_DOUBLE_EQ(wide.pixelsPerUnit(), 1080.0 / 1024);
  platform::Device tall(platform::sdl::profileFor(600, 1300, settings));
  EXPECT_DOUBLE_EQ(tall.edges().top, -138);
  EXPECT_DOUBLE_EQ(tall.edges().bottom, 1162);
  EXPECT_EQ(tall.platformName(), "desktop");
}

}  // namespace
