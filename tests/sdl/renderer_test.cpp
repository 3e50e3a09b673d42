#include "platform/sdl/renderer.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "canvas.hpp"
#include "declared_png.hpp"
#include "platform/painter.hpp"
#include "platform/sdl/measurer.hpp"

namespace {

using platform::Color;
using platform::Fill;
using platform::Group;
using platform::Image;
using platform::Rect;
using platform::Stage;
using platform::Text;
using platform::TextAlign;
using platform::sdl::Picture;
using platform::sdl::Rgba;
using sdltest::Canvas;
using sdltest::near;
using sdltest::rgb;

Rgba of(const Color& c) { return rgb(static_cast<int>(c.r), static_cast<int>(c.g), static_cast<int>(c.b)); }

Rect& rectAt(Group& parent, double x, double y, double w, double h, Fill fill) {
  Rect& r = parent.add<Rect>(w, h);
  r.x = x;
  r.y = y;
  r.fill = fill;
  return r;
}

// A folder of small PNGs made for one test.
class AssetDir {
 public:
  AssetDir() : path_(std::filesystem::temp_directory_path() / ("quilbo-sdl-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_ / "images");
  }
  ~AssetDir() { std::filesystem::remove_all(path_); }
  std::string path() const { return path_.string(); }
  void png(const std::string& name, int w, int h, Rgba color) {
    Picture p(w, h);
    for (auto& px : p.pixels) px = color;
    ASSERT_TRUE(platform::sdl::savePng(p, (path_ / name).string()));
  }
  void png(const std::string& name, const Picture& p) {
    ASSERT_TRUE(platform::sdl::savePng(p, (path_ / name).string()));
  }

 private:
  std::filesystem::path path_;
};

TEST(Renderer, FillsARectAtItsPlaceThroughEveryParent) {
  Canvas canvas(600, 1024);
  Stage stage;
  Group& outer = stage.add<Group>();
  outer.x = 100;
  outer.y = 200;
  outer.xScale = 2;
  outer.yScale = 2;
  Group& inner = outer.add<Group>();
  inner.x = 50;                                     // at content x 200
  rectAt(inner, 0, 0, 20, 10, Color{200, 40, 10});  // content 180..220 by 190..210
  Picture p = canvas.draw(stage);
  EXPECT_EQ(p.at(200, 200), rgb(200, 40, 10));
  EXPECT_EQ(p.at(182, 192), rgb(200, 40, 10));
  EXPECT_EQ(p.at(178, 200), rgb(0, 0, 0));
  EXPECT_EQ(p.at(200, 212), rgb(0, 0, 0));
}

TEST(Renderer, HiddenOrFullyTransparentParentsHideTheirChildren) {
  Canvas canvas(600, 1024);
  Stage stage;
  Group& hidden = stage.add<Group>();
  hidden.visible = false;
  rectAt(hidden, 100, 100, 50, 50, Color{255, 255, 255});
  Group& clear = stage.add<Group>();
  clear.alpha = 0;
  rectAt(clear, 300, 100, 50, 50, Color{255, 255, 255});
  Picture p = canvas.draw(stage);
  EXPECT_EQ(p.at(100, 100), rgb(0, 0, 0));
  EXPECT_EQ(p.at(300, 100), rgb(0, 0, 0));
}

TEST(Renderer, BlendsAlphaThroughParents) {
  Canvas canvas(600, 1024);
  Stage stage;
  rectAt(stage, 300, 500, 200, 200, Color{0, 0, 255});
  Group& faded = stage.add<Group>();
  faded.alpha = 0.5;
  rectAt(faded, 300, 500, 100, 100, Color{255, 0, 0}).alpha = 0.5;  // a quarter red over blue
  Picture p = canvas.draw(stage);
  EXPECT_TRUE(near(p.at(300, 500), rgb(64, 0, 191), 2)) << p.at(300, 500);
  EXPECT_EQ(p.at(220, 500), rgb(0, 0, 255));
}

// Every way of painting takes the alpha it is given: white under a parent at half alpha, over
// black, is at its brightest half white; an embossed text's three layers, each at half, add up
// where they overlap to seven eighths.
TEST(Renderer, EveryKindOfPaintFadesWithItsParent) {
  AssetDir dir;
  dir.png("images/white.png", 16, 16, rgb(255, 255, 255));
  std::filesystem::copy_file(QUILBO_ASSET_DIR "/DroidSans-Bold.ttf", dir.path() + "/DroidSans-Bold.ttf");
  auto sheet = std::make_shared<platform::ImageSheet>(
      platform::ImageSheet{"images/white.png", {{0, 0, 16, 16, 0, 0, 16, 16}}, 16, 16});
  const Color white{255, 255, 255};
  struct Case {
    const char* what;
    std::function<void(Group&)> build;
    int brightest = 128;
  };
  const Case cases[] = {
      {"a solid fill", [&](Group& g) { rectAt(g, 300, 500, 100, 100, white); }},
      {"a gradient", [&](Group& g) { rectAt(g, 300, 500, 100, 100, Fill::gradient(white, white)); }},
      {"an outline",
       [&](Group& g) {
         Rect& r = rectAt(g, 300, 500, 100, 100, Color{0, 0, 0});
         r.stroke = white;
         r.strokeWidth = 6;
       }},
      {"an image",
       [](Group& g) {
         Image& image = g.add<Image>("images/white.png", 100, 100);
         image.x = 300;
         image.y = 500;
       }},
      {"a sprite",
       [&](Group& g) {
         auto& sprite = g.add<platform::Sprite>(sheet, std::vector<platform::SpriteSequence>{{"s", {1}, 100, 0}});
         sprite.x = 300;
         sprite.y = 500;
         sprite.xScale = sprite.yScale = 6;
       }},
      {"a text",
       [&](Group& g) {
         Text& text = g.add<Text>("I", "DroidSans-Bold.ttf", 200);
         text.x = 300;
         text.y = 500;
         text.color = white;
       }},
      {"an embossed text",
       [&](Group& g) {
         Text& text = g.add<Text>("I", "DroidSans-Bold.ttf", 200);
         text.x = 300;
         text.y = 500;
         text.color = white;
         text.highlight = white;
         text.shadow = white;
       },
       223},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(600, 1024, dir.path());
    Stage stage;
    Group& fading = stage.add<Group>();
    fading.alpha = 0.5;
    c.build(fading);
    Picture p = canvas.draw(stage);
    int brightest = 0;
    for (const Rgba& px : p.pixels) brightest = std::max({brightest, int{px.r}, int{px.g}, int{px.b}});
    EXPECT_NEAR(brightest, c.brightest, 2);
    EXPECT_TRUE(canvas.reports.empty());
  }
}

TEST(Renderer, GradientRunsFromTopToBottomColour) {
  Canvas canvas(600, 1024);
  Stage stage;
  rectAt(stage, 300, 512, 600, 1000, Fill::gradient(Color{250, 0, 0}, Color{0, 0, 250}));
  Picture p = canvas.draw(stage);
  EXPECT_TRUE(near(p.at(300, 12), rgb(250, 0, 0), 3)) << p.at(300, 12);
  EXPECT_TRUE(near(p.at(300, 1011), rgb(0, 0, 250), 3)) << p.at(300, 1011);
  EXPECT_TRUE(near(p.at(300, 512), rgb(125, 0, 125), 4)) << p.at(300, 512);
  EXPECT_EQ(p.at(300, 5), rgb(0, 0, 0));
}

TEST(Renderer, OutlineStraddlesTheEdge) {
  Canvas canvas(600, 1024);
  Stage stage;
  Rect& r = rectAt(stage, 300, 500, 100, 60, Color{253, 229, 0});
  r.stroke = Color{255, 255, 255};
  r.strokeWidth = 6;  // 3 inside, 3 outside: x 247..253 on the left edge
  Picture p = canvas.draw(stage);
  EXPECT_EQ(p.at(300, 500), rgb(253, 229, 0));
  EXPECT_EQ(p.at(248, 500), rgb(255, 255, 255));
  EXPECT_EQ(p.at(252, 500), rgb(255, 255, 255));
  EXPECT_EQ(p.at(254, 500), rgb(253, 229, 0));
  EXPECT_EQ(p.at(300, 471), rgb(255, 255, 255));
  EXPECT_EQ(p.at(351, 529), rgb(255, 255, 255));
  EXPECT_EQ(p.at(245, 500), rgb(0, 0, 0));
}

// The content is centred and scaled to fit; a 768 by 1400 background reaches into the margins
// of every shape from 4:3 to 9:21, and past it the border carries on its edges: one colour
// above, one below, and beside it a colour for each row.
TEST(Renderer, LetterboxMarginsShowTheBackgroundAndTheBorderBeyond) {
  const Rgba back = rgb(30, 140, 60);
  struct Case {
    int width;
    int height;
    int x;  // an output pixel to look at
    int y;
    Rgba expected;
  };
  const Case cases[] = {
      // 4:3: the side margins, all background; 9:21: the top and bottom ones
      {768, 1024, 0, 512, back},
      {768, 1024, 767, 0, back},
      {600, 1400, 300, 0, back},
      {600, 1400, 300, 1399, back},
      // taller: the colour above and the colour below
      {600, 1500, 300, 49, rgb(200, 0, 0)},
      {600, 1500, 300, 50, back},
      {600, 1500, 300, 1450, rgb(0, 0, 200)},
      // wider: the sides by their row, on both sides, and the step between two stops
      {1000, 1024, 115, 100, rgb(0, 120, 0)},
      {1000, 1024, 884, 100, rgb(0, 120, 0)},
      {1000, 1024, 116, 100, back},
      {1000, 1024, 115, 511, rgb(0, 200, 0)},
      {1000, 1024, 115, 512, rgb(100, 100, 100)},
      // two pixels per unit
      {2000, 2048, 1995, 1024, rgb(100, 100, 100)},
      {2000, 2048, 231, 200, rgb(0, 120, 0)},
      {2000, 2048, 232, 200, back},
  };
  const platform::LetterboxBorder border{
      {200, 0, 0},
      {0, 0, 200},
      {{{0, {0, 100, 0}}, {512, {0, 200, 0}}, {512, {100, 100, 100}}, {1024, {100, 100, 100}}}}};
  const platform::LetterboxSettings settings{{768, 1400}, border};
  Stage stage;
  rectAt(stage, 300, 512, 768, 1400, Color{30, 140, 60});
  for (const Case& c : cases) {
    Canvas canvas(c.width, c.height, QUILBO_ASSET_DIR, settings);
    Picture p = canvas.draw(stage);
    EXPECT_EQ(p.at(c.x, c.y), c.expected) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
}

TEST(Renderer, ChoosesTheDoubleDensityTwinFromOneAndAHalfPixelsPerUnit) {
  AssetDir dir;
  dir.png("images/pic.png", 4, 4, rgb(255, 0, 0));
  dir.png("images/pic@2x.png", 8, 8, rgb(0, 0, 255));
  dir.png("images/only.png", 4, 4, rgb(0, 255, 0));
  struct Case {
    int width;
    int height;
    std::string file;
    std::string loaded;
    Rgba color;
  };
  const Case cases[] = {
      {600, 1024, "images/pic.png", "images/pic.png", rgb(255, 0, 0)},
      {840, 1434, "images/pic.png", "images/pic.png", rgb(255, 0, 0)},  // 1.4
      {900, 1536, "images/pic.png", "images/pic@2x.png", rgb(0, 0, 255)},
      {900, 1536, "images/only.png", "images/only.png", rgb(0, 255, 0)},  // no twin: said once
      {600, 1024, "images/only.png", "images/only.png", rgb(0, 255, 0)},  // no twin needed: nothing said
  };
  for (const Case& c : cases) {
    Canvas canvas(c.width, c.height, dir.path());
    Stage stage;
    Image& image = stage.add<Image>(c.file, 100, 100);
    image.x = 300;
    image.y = 512;
    EXPECT_EQ(canvas.drawing.imagePath(c.file), c.loaded) << c.width;
    Picture p = canvas.draw(stage);
    auto at = canvas.drawing.mapping().toOutput(300, 512);
    EXPECT_EQ(p.at(static_cast<int>(at.x), static_cast<int>(at.y)), c.color) << c.width;
    canvas.draw(stage);
    const bool missingTwin = c.width >= 900 && c.file == "images/only.png";
    if (missingTwin) {
      ASSERT_EQ(canvas.reports.size(), 1U) << c.width;
      EXPECT_EQ(canvas.reports[0], "cannot find the picture " + dir.path() + "/images/only@2x.png: drawing " +
                                       dir.path() + "/images/only.png in its place");
    } else {
      EXPECT_TRUE(canvas.reports.empty()) << c.width << " " << c.file;
    }
  }
}

// An image shown at one size from one paint to the next is scaled once and then copied as it is;
// the picture must stay the one SDL's own scaled copy gives, which the first paint shows. Images
// with and without transparency, at full alpha and faded, at places and sizes between pixels,
// one cut by the edge of the picture.
TEST(Renderer, ImagesScaledOnceLookAsSdlScalesThem) {
  struct Case {
    const char* file;
    double alpha;
    double x;
    double size;
  };
  const Case cases[] = {
      {"images/tile-back-2.png", 1, 165.5 + 65.75, 131.5},
      {"images/tile-back-2.png", 0.87, 300.3, 114.84},
      {"images/farm/1.png", 0.5, 120.25, 77.7},
      {"images/back-main.png", 1, 300, 600},
      {"images/tile-back-2.png", 0.6, 10, 131.5},
  };
  Canvas canvas(600, 1024);
  Stage stage;
  // The board's own ground: a picture with soft edges, over which the picture's alpha is not whole.
  Image& ground = stage.add<Image>("images/back-play.png", 768, 650);
  ground.x = 300;
  ground.y = 400;
  double y = 100;
  for (const Case& c : cases) {
    Image& image = stage.add<Image>(c.file, c.size, c.size);
    image.x = c.x;
    image.y = y;
    image.alpha = c.alpha;
    y += 150;
  }
  const Picture first = canvas.draw(stage);
  canvas.draw(stage);
  const Picture again = canvas.draw(stage);
  int differ = 0;
  for (int py = 0; py < first.height; ++py)
    for (int px = 0; px < first.width; ++px) differ += first.at(px, py) == again.at(px, py) ? 0 : 1;
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(canvas.reports.empty());
}

// Each is a placeholder named once with what is wrong, and nothing but the report is said: a
// picture cut short never reaches libpng, one declaring more pixels than the game draws is never
// allocated.
TEST(Renderer, MissingOrCorruptImageIsAPlaceholderReportedOnce) {
  AssetDir dir;
  {
    std::ofstream bad(dir.path() + "/images/bad.png");
    bad << "not a picture";
    std::ofstream huge(dir.path() + "/images/huge.png", std::ios::binary);
    huge << testpng::declaring(60000, 60000);
  }
  dir.png("images/half.png", 64, 64, rgb(0, 255, 0));
  std::filesystem::resize_file(dir.path() + "/images/half.png", 60);
  struct Case {
    const char* file;
    const char* problem;
  };
  const Case cases[] = {
      {"images/none.png", "no such file"},
      {"images/bad.png", "not a PNG file"},
      {"images/half.png", "the file is cut short"},
      {"images/huge.png", "declares 60000 by 60000 pixels, more than the game draws"},
  };
  testing::internal::CaptureStderr();
  Canvas canvas(600, 1024, dir.path());
  Stage stage;
  double x = 100;
  for (const Case& c : cases) {
    Image& image = stage.add<Image>(c.file, 100, 100);
    image.x = x;
    image.y = 100;
    x += 130;
  }
  canvas.draw(stage);
  Picture p = canvas.draw(stage);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(canvas.reports.size(), std::size(cases));
  x = 100;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(canvas.reports[i], "cannot load image " + dir.path() + "/" + cases[i].file + ": " + cases[i].problem);
    EXPECT_EQ(p.at(static_cast<int>(x), 100), of(platform::placeholderColor)) << cases[i].file;
    x += 130;
  }
}

TEST(Renderer, NegativeScaleMirrorsAnImage) {
  AssetDir dir;
  Picture halves(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) halves.at(x, y) = x < 2 ? rgb(255, 0, 0) : rgb(0, 0, 255);
  dir.png("images/halves.png", halves);
  Canvas canvas(600, 1024, dir.path());
  Stage stage;
  Image& plain = stage.add<Image>("images/halves.png", 200, 100);
  plain.x = 300;
  plain.y = 200;
  Image& mirrored = stage.add<Image>("images/halves.png", 200, 100);
  mirrored.x = 300;
  mirrored.y = 600;
  mirrored.xScale = -1;
  Picture p = canvas.draw(stage);
  EXPECT_EQ(p.at(210, 200), rgb(255, 0, 0));
  EXPECT_EQ(p.at(390, 200), rgb(0, 0, 255));
  EXPECT_EQ(p.at(210, 600), rgb(0, 0, 255));
  EXPECT_EQ(p.at(390, 600), rgb(255, 0, 0));
}

TEST(Renderer, SpriteFrameKeepsItsUntrimmedSizeAndCentre) {
  AssetDir dir;
  // Two frames side by side: red 10x10 at (0,0), green 4x6 at (10,0).
  Picture sheet(14, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 14; ++x) sheet.at(x, y) = x < 10 ? rgb(255, 0, 0) : y < 6 ? rgb(0, 255, 0) : Rgba{};
  dir.png("images/sheet.png", sheet);
  auto imageSheet = std::make_shared<platform::ImageSheet>();
  imageSheet->file = "images/sheet.png";
  imageSheet->frames = {{0, 0, 10, 10, 0, 0, 10, 10}, {10, 0, 4, 6, 6, 4, 10, 10}};  // frame 2 trimmed to its corner
  imageSheet->sheetContentWidth = 14;
  imageSheet->sheetContentHeight = 10;
  Canvas canvas(600, 1024, dir.path());
  Stage stage;
  auto& sprite = stage.add<platform::Sprite>(imageSheet, std::vector<platform::SpriteSequence>{{"star", {2}, 100, 0}});
  sprite.x = 300;
  sprite.y = 500;
  sprite.xScale = sprite.yScale = 10;  // the untrimmed frame covers 250..350 by 450..550
  Picture p = canvas.draw(stage);
  EXPECT_EQ(p.at(340, 540), rgb(0, 255, 0));  // the trimmed part: 310..350 by 490..550
  EXPECT_EQ(p.at(312, 492), rgb(0, 255, 0));
  EXPECT_EQ(p.at(300, 500), rgb(0, 0, 0));
  EXPECT_EQ(p.at(260, 460), rgb(0, 0, 0));
}

// Text lands inside the bounds the measurer gives for touch, whatever its alignment.
TEST(Renderer, TextIsDrawnWhereItsBoundsSay) {
  const TextAlign aligns[] = {TextAlign::center, TextAlign::left, TextAlign::right};
  for (TextAlign align : aligns) {
    Canvas canvas(600, 1024);
    platform::sdl::TtfTextMeasurer measurer(canvas.fonts);
    Stage stage;
    stage.setTextMeasurer(&measurer);
    Text& text = stage.add<Text>("Medium", "DroidSans-Bold.ttf", 40);
    text.x = 300;
    text.y = 400;
    text.align = align;
    text.color = Color{255, 255, 255};
    platform::Bounds b = text.contentBounds();
    Picture p = canvas.draw(stage);
    int inked = 0;
    int outside = 0;
    int xMin = 600;
    int xMax = 0;
    for (int y = 300; y < 500; ++y) {
      for (int x = 0; x < 600; ++x) {
        if (p.at(x, y).r < 128) continue;
        ++inked;
        xMin = std::min(xMin, x);
        xMax = std::max(xMax, x);
        if (!b.contains(x + 0.5, y + 0.5)) ++outside;
      }
    }
    SCOPED_TRACE(platform::toString(align));
    EXPECT_GT(inked, 200);
    EXPECT_EQ(outside, 0);
    // The ink spans the measured width, less the letters' own side bearings.
    EXPECT_LT(b.xMin, xMin + 0.5);
    EXPECT_GT(b.xMax, xMax + 0.5);
    EXPECT_GT(xMax - xMin, b.width() - 12);
  }
}

TEST(Renderer, EmbossedTextShowsHighlightBelowRightAndShadowAboveLeft) {
  Canvas canvas(600, 1024);
  Stage stage;
  Text& text = stage.add<Text>("I", "DroidSans-Bold.ttf", 200);
  text.x = 300;
  text.y = 400;
  text.xScale = text.yScale = 4;  // the offsets scale too: 4 pixels
  text.color = Color{0, 0, 255};
  text.highlight = Color{255, 255, 255};
  text.shadow = Color{255, 0, 0};
  Picture p = canvas.draw(stage);
  // Find the fill's left and bottom edges along the middle row and column.
  int left = 0;
  while (left < 600 && p.at(left, 400) != rgb(0, 0, 255)) ++left;
  ASSERT_LT(left, 600);
  EXPECT_EQ(p.at(left - 2, 400), rgb(255, 0, 0));  // shadow shows left of the fill
  int right = 599;
  while (right > 0 && p.at(right, 400) != rgb(0, 0, 255)) --right;
  EXPECT_EQ(p.at(right + 2, 400), rgb(255, 255, 255));  // highlight right of it
}

TEST(Renderer, CollectFreesWhatTheStageNoLongerUses) {
  AssetDir dir;
  dir.png("images/a.png", 2, 2, rgb(255, 0, 0));
  dir.png("images/b.png", 2, 2, rgb(0, 255, 0));
  Canvas canvas(600, 1024, dir.path());
  Stage stage;
  auto& a = stage.add<Image>("images/a.png", 10, 10);
  auto& b = stage.add<Image>("images/b.png", 10, 10);
  auto& kept = stage.add<Text>("kept", platform::systemFont, 20);
  auto& gone = stage.add<Text>("gone", platform::systemFont, 20);
  kept.y = gone.y = 300;
  auto& grad = rectAt(stage, 50, 50, 10, 10, Fill::gradient(Color{1, 2, 3}, Color{4, 5, 6}));
  EXPECT_EQ(canvas.draw(stage).at(0, 0), rgb(0, 255, 0));
  EXPECT_EQ(canvas.drawing.cacheSizes().images, 2u);
  EXPECT_EQ(canvas.drawing.cacheSizes().texts, 2u);
  EXPECT_EQ(canvas.drawing.cacheSizes().gradients, 1u);

  a.visible = false;  // hidden but still on the stage: kept
  b.removeSelf();
  gone.removeSelf();
  grad.removeSelf();
  stage.collectRemoved();
  canvas.collect(stage);
  EXPECT_EQ(canvas.drawing.cacheSizes().images, 1u);
  EXPECT_EQ(canvas.drawing.cacheSizes().texts, 1u);
  EXPECT_EQ(canvas.drawing.cacheSizes().gradients, 0u);

  // A text drawn at another size is another texture; the old one goes at the next collect.
  kept.xScale = kept.yScale = 2;
  canvas.draw(stage);
  canvas.collect(stage);
  EXPECT_EQ(canvas.drawing.cacheSizes().texts, 1u);
  a.visible = true;
  Picture p = canvas.draw(stage);
  EXPECT_EQ(p.at(0, 0), rgb(255, 0, 0));
}

}  // namespace
