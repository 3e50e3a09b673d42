#include "platform/sdl/measurer.hpp"

#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::sdl::TtfTextMeasurer;

TEST(TtfTextMeasurer, MeasuresRealFontsAtTheirContentSize) {
  TtfTextMeasurer measurer(QUILBO_ASSET_DIR);
  const std::string fonts[] = {"DroidSans-Bold.ttf", "Galindo-Regular.ttf", platform::systemFont};
  for (const std::string& font : fonts) {
    SCOPED_TRACE(font);
    auto one = measurer.measure(font, 24, "Easy");
    auto twice = measurer.measure(font, 48, "Easy");
    auto longer = measurer.measure(font, 24, "Easy Easy");
    EXPECT_GT(one.width, 24);
    EXPECT_LT(one.width, 4 * 24);
    EXPECT_NEAR(twice.width, 2 * one.width, 3);
    EXPECT_GT(longer.width, 2 * one.width);
    // The line height covers ascent and descent: a little more than the size.
    EXPECT_GE(one.height, 24);
    EXPECT_LT(one.height, 2 * 24);
    EXPECT_EQ(measurer.measure(font, 24, "").width, 0);
    EXPECT_EQ(measurer.measure(font, 24, "").height, one.height);
  }
  // "iii" is narrower than "MMM" in a proportional font: widths are real, not per letter.
  EXPECT_LT(measurer.measure("DroidSans-Bold.ttf", 30, "iii").width,
            measurer.measure("DroidSans-Bold.ttf", 30, "MMM").width / 2);
}

TEST(TtfTextMeasurer, FractionalSizesScaleBetweenWholeOnes) {
  TtfTextMeasurer measurer(QUILBO_ASSET_DIR);
  double a = measurer.measure("DroidSans-Bold.ttf", 20, "Hard").width;
  double b = measurer.measure("DroidSans-Bold.ttf", 20.4, "Hard").width;
  EXPECT_NEAR(b, a * 20.4 / 20, 1e-9);
}

TEST(TtfTextMeasurer, AMissingFontMeasuresAsTheSystemFontAndIsReportedOnce) {
  std::vector<std::string> reports;
  platform::sdl::Reporter reporter([&](const std::string& m) { reports.push_back(m); });
  platform::sdl::Fonts fonts(QUILBO_ASSET_DIR, reporter);
  TtfTextMeasurer measurer(fonts);
  auto missing = measurer.measure("NoSuchFont.ttf", 24, "Menu");
  measurer.measure("NoSuchFont.ttf", 30, "Menu");
  auto system = measurer.measure(platform::systemFont, 24, "Menu");
  EXPECT_EQ(missing.width, system.width);
  EXPECT_EQ(missing.height, system.height);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(std::string(QUILBO_ASSET_DIR) + "/NoSuchFont.ttf"), std::string::npos) << reports[0];
}

// The alert and the advert must look the same on every machine and in the browser, so their font
// comes from the game's own asset folder, never from the system.
TEST(TtfTextMeasurer, TheSystemFontIsReadFromTheAssetFolder) {
  const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "quilbo-no-fonts";
  std::filesystem::create_directories(empty);
  std::vector<std::string> reports;
  platform::sdl::Reporter reporter([&](const std::string& m) { reports.push_back(m); });
  platform::sdl::Fonts fonts(empty.string(), reporter);
  EXPECT_EQ(fonts.get(platform::systemFont, 20), nullptr);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find((empty / "DejaVuSans.ttf").string()), std::string::npos) << reports[0];

  reports.clear();
  platform::sdl::Fonts shipped(QUILBO_ASSET_DIR, reporter);
  EXPECT_NE(shipped.get(platform::systemFont, 20), nullptr);
  EXPECT_TRUE(reports.empty());
}

}  // namespace
