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

}  // namespace
}  // namespace quilbo
