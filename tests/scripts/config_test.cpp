#include <gtest/gtest.h>

#include "config.hpp"
#include "platform/letterbox.hpp"

namespace quilbo {
namespace {

TEST(ConfigTest, DisplayProfile) {
  const auto& p = config::displayProfile();
  EXPECT_EQ(p.content.width, 600);
  EXPECT_EQ(p.content.height, 1024);
  EXPECT_TRUE(p.portrait);
  EXPECT_EQ(p.scale, config::Scale::letterbox);
  EXPECT_EQ(p.fps, 30);
  EXPECT_STREQ(p.imageSuffix.suffix, "@2x");
  EXPECT_EQ(p.imageSuffix.fromPixelsPerUnit, 1.5);
  EXPECT_STREQ(p.displayName, "Quilbo");
  EXPECT_STREQ(p.version, "1.6");
  EXPECT_EQ(p.letterbox.maxVisible.width, 768);
  EXPECT_EQ(p.letterbox.maxVisible.height, 1400);
}

// The sky reaches 50 units further at each end than it once did, with its colours where they were
// on the old span, so a screen that showed no more than the old span looks as it did.
TEST(ConfigTest, TheSkyKeepsItsColoursWhereTheyWereAndTheBorderCarriesOnItsEdges) {
  auto expectNear = [](const platform::Color& a, const platform::Color& b) {
    EXPECT_NEAR(a.r, b.r, 1e-9);
    EXPECT_NEAR(a.g, b.g, 1e-9);
    EXPECT_NEAR(a.b, b.b, 1e-9);
  };
  expectNear(config::skyAt(-138), {162, 218, 233});
  expectNear(config::skyAt(1162), {81, 176, 209});
  EXPECT_EQ(config::backgroundTop, -188);
  EXPECT_EQ(config::backgroundBottom, 1212);
  expectNear(config::skyAt(config::backgroundTop), {162 + 81.0 / 26, 218 + 42.0 / 26, 233 + 24.0 / 26});
  expectNear(config::skyAt(config::backgroundBottom), {81 - 81.0 / 26, 176 - 42.0 / 26, 209 - 24.0 / 26});
  const platform::LetterboxBorder& border = config::displayProfile().letterbox.border;
  expectNear(border.above, config::skyAt(config::backgroundTop));
  expectNear(border.sideAt(config::backgroundTop - 100), border.above);
  expectNear(border.sideAt(300), config::skyAt(300));
  EXPECT_EQ(border.below, config::grass);
  EXPECT_EQ(border.sideAt(900), config::grass);
}

// The engine shows the margins as far as the profile says the backgrounds reach, and no further.
TEST(ConfigTest, TheLetterboxShowsTheBackgroundsWholeAndNoMore) {
  const auto& p = config::displayProfile();
  struct Case {
    double width, height;  // output pixels
    double visibleWidth, visibleHeight;
  };
  const Case cases[] = {
      {600, 1024, 600, 1024},
      {768, 1024, 768, 1024},
      {1920, 1080, 768, 1024},
      {800, 1024, 768, 1024},
      {600, 1300, 600, 1300},
      {600, 1400, 600, 1400},
      {600, 1401, 600, 1400},
      {600, 2000, 600, 1400},
      {1200, 2800, 600, 1400},
      {1080, 2400, 600, 2400 / 1.8},  // a 20:9 phone, whole
      {412, 915, 600, 915 / (412 / 600.0)},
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
