/*
 * Renders hand-built stages into pictures and checks them two ways: chosen pixels against expected
 * colours at several visible sizes, and one whole picture against a stored golden file. The tests
 * share one set of letterbox settings and place objects by their centres, in units whose origin is
 * the content area's top-left corner.
 */
#include "platform/sdl/screenshot.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/sdl/measurer.hpp"
#include "platform/sdl/renderer.hpp"

namespace {

using platform::Color;
using platform::Fill;
using platform::Stage;

// A small stage with one of everything the game draws.
void buildSynthetic(Stage& stage) {
  // Centred at 300, 512 this spans x from -84 to 684, which is exactly the picture's width of 768
  // units around the 600 of content.
  auto& back = stage.add<platform::Rect>(768, 1300);
  back.x = 300;
  back.y = 512;
  back.fill = Fill::gradient(Color{120, 200, 255}, Color{20, 60, 140});
  auto& tile = stage.add<platform::Image>("images/tile-back-2.png", 160, 160);
  tile.x = 300;
  tile.y = 300;
  auto& button = stage.add<platform::Rect>(250, 50);
  button.x = 300;
  button.y = 600;
  button.fill = Color{253, 229, 0};
  button.stroke = Color{0, 0, 0};
  button.strokeWidth = 4;
  auto& label = stage.add<platform::Text>("Medium", "DroidSans-Bold.ttf", 28);
  label.x = 300;
  label.y = 600;
  label.color = Color{1, 15, 42};
  auto& title = stage.add<platform::Text>("You Won!", "Galindo-Regular.ttf", 60);
  title.x = 300;
  title.y = 800;
  title.color = Color{255, 255, 255};
  title.highlight = Color{255, 255, 200};
  title.shadow = Color{0, 0, 0};
  // Half transparent and centred on the content's bottom-left corner, so the picture covers
  // blending as well as clipping at two edges.
  auto& veil = stage.add<platform::Rect>(200, 200);
  veil.x = 0;
  veil.y = 1024;
  veil.fill = Color{255, 255, 255};
  veil.alpha = 0.5;
}

// Backgrounds of 768 by 1300 units.
const platform::LetterboxSettings settings{{768, 1300}, platform::LetterboxBorder::plain({18, 18, 22})};

TEST(Screenshot, CoversTheWholeVisibleAreaAtOnePixelPerUnit) {
  platform::sdl::Screenshotter shooter(QUILBO_ASSET_DIR, settings);
  Stage stage;
  auto& back = stage.add<platform::Rect>(768, 1300);
  back.x = 300;
  back.y = 512;
  back.fill = Color{10, 100, 10};
  auto& mark = stage.add<platform::Rect>(2, 2);
  mark.x = 1;  // the content area's top-left corner
  mark.y = 1;
  mark.fill = Color{255, 0, 0};
  struct Case {
    platform::Size visible;
    int markX, markY;
  };
  // Extra visible size is split evenly on both sides: (768 - 600) / 2 = 84 and (1300 - 1024) / 2 =
  // 138.
  const Case cases[] = {{{600, 1024}, 0, 0}, {{768, 1024}, 84, 0}, {{600, 1300}, 0, 138}};
  for (const Case& c : cases) {
    platform::sdl::Picture p = shooter.render(stage, c.visible);
    ASSERT_EQ(p.width, static_cast<int>(c.visible.width));
    ASSERT_EQ(p.height, static_cast<int>(c.visible.height));
    EXPECT_EQ(p.at(c.markX, c.markY), (platform::sdl::Rgba{255, 0, 0, 255}));
    EXPECT_EQ(p.at(p.width - 1, p.height - 1), (platform::sdl::Rgba{10, 100, 10, 255}));  // margins filled
  }
  // The process id keeps test processes running side by side from overwriting each other's file.
  auto path = std::filesystem::temp_directory_path() / ("quilbo-shot-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(platform::sdl::saveScreenshot(stage, {768, 1024}, QUILBO_ASSET_DIR, path.string(), settings));
  auto saved = platform::sdl::loadPng(path.string());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->width, 768);
  std::filesystem::remove(path);
}

TEST(GoldenSynthetic, OneOfEverythingTheGameDraws) {
  platform::sdl::Screenshotter shooter(QUILBO_ASSET_DIR, settings);
  platform::sdl::TtfTextMeasurer measurer(shooter.fonts());
  Stage stage;
  // The stage gets only a pointer, so the measurer is declared first and outlives it.
  stage.setTextMeasurer(&measurer);
  buildSynthetic(stage);
  platform::sdl::Picture picture = shooter.render(stage, {768, 1024});
  // An empty message means a match; comparing with "" makes a failure print the reason.
  std::string message = platform::sdl::checkGolden(picture, std::string(QUILBO_GOLDEN_DIR) + "/synthetic-768x1024.png");
  EXPECT_EQ(message, "");
}

}  // namespace
