/*
 * Pins the display settings and checks them against the platform's letterbox calculation, so a
 * change to either that alters the visible area shows up here.
 */
#include <gtest/gtest.h>

#include "config.hpp"
#include "platform/letterbox.hpp"

namespace quilbo {
namespace {

// Content is 600 by 1024 units, and the letterbox limits are larger, leaving room for margins.
TEST(ConfigTest, DisplayProfile) {
  const auto& p = config::displayProfile();
  EXPECT_EQ(p.contentWidth, 600);
  EXPECT_EQ(p.contentHeight, 1024);
  EXPECT_TRUE(p.portrait);
  EXPECT_EQ(p.scale, config::Scale::letterbox);
  EXPECT_EQ(p.fps, 30);
  EXPECT_STREQ(p.imageSuffix.suffix, "@2x");
  EXPECT_EQ(p.imageSuffix.fromPixelsPerUnit, 1.5);
  EXPECT_STREQ(p.displayName, "Quilbo");
  EXPECT_STREQ(p.version, "1.6");
  EXPECT_EQ(p.letterbox.maxVisible.width, 768);
  EXPECT_EQ(p.letterbox.maxVisible.height, 1300);
  EXPECT_EQ(p.letterbox.border, (platform::Color{18, 18, 22}));
}

// The engine shows the margins as far as the profile says the backgrounds reach, and no further.
TEST(ConfigTest, TheLetterboxShowsTheBackgroundsWholeAndNoMore) {
  const auto& p = config::displayProfile();
  struct Case {
    double width, height;  // output pixels
    double visibleWidth, visibleHeight;
  };
  // 1200 by 2600 fits at scale 2, showing 600 by 1300. 1920 by 1080 fits by height at about 1.055;
  // that would show some 1820 units across, so the width stops at the limit, 768.
  const Case cases[] = {
      {600, 1024, 600, 1024}, {768, 1024, 768, 1024}, {1920, 1080, 768, 1024},
      {600, 1300, 600, 1300}, {600, 2000, 600, 1300}, {1200, 2600, 600, 1300},
  };
  for (const auto& c : cases) {
    platform::Letterbox box = platform::letterboxOf(c.width, c.height, p.letterbox);
    EXPECT_EQ(box.visible.width, c.visibleWidth) << c.width << "x" << c.height;
    EXPECT_EQ(box.visible.height, c.visibleHeight) << c.width << "x" << c.height;
    EXPECT_EQ(box.border, p.letterbox.border);
  }
}

}  // namespace
}  // namespace quilbo
