#include <gtest/gtest.h>

#include "config.hpp"

namespace quilbo {
namespace {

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
}

TEST(ConfigTest, TwinsFromOneAndAHalfPixelsPerUnit) {
  struct Case {
    const char* file;
    double pixelsPerUnit;
    bool twinExists;
    const char* loaded;
  };
  const Case cases[] = {
      {"images/star-sheet.png", 1.5, true, "images/star-sheet@2x.png"},
      {"images/star-sheet.png", 2.0, true, "images/star-sheet@2x.png"},
      {"images/star-sheet.png", 1.49, true, "images/star-sheet.png"},
      {"images/star-sheet.png", 3.0, false, "images/star-sheet.png"},
      {"images/farm/10.png", 1.5, true, "images/farm/10@2x.png"},
      {"images/v1.0/back", 2.0, true, "images/v1.0/back@2x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(config::imageFile(c.file, c.pixelsPerUnit, c.twinExists), c.loaded) << c.file << " " << c.pixelsPerUnit;
}

}  // namespace
}  // namespace quilbo
