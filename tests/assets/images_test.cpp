/*
 * Decodes the shipped pictures and checks their pixels against what the screens need: sizes, clear
 * and solid areas, and faces that differ from one another. The path lists feed several tests at
 * once: whatever exactSizes and cardPictures name is also compared with its double-size twin. The
 * star sheet's tests run on the sheet and on its twin, using one table of rectangles multiplied by
 * the scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/png.hpp"

namespace quilbo::assets {
namespace {

std::string asset(const std::string& name) { return std::string(QUILBO_ASSET_DIR) + "/" + name; }

std::string farm(int n) { return "images/farm/" + std::to_string(n) + ".png"; }

// Mean absolute difference per channel between a picture and its twin
// averaged down to the same size; catches a twin that shows something else.
double twinDifference(const Rgba& one, const Rgba& two) {
  double sum = 0;
  for (int y = 0; y < one.height; ++y)
    for (int x = 0; x < one.width; ++x)
      for (int c = 0; c < 4; ++c) {
        // Adding 2 before dividing by 4 rounds to the nearest level instead of down: 10, 10, 11
        // and 11 sum to 42, and 44 / 4 gives 11.
        const int avg = (two.at(2 * x, 2 * y, c) + two.at(2 * x + 1, 2 * y, c) + two.at(2 * x, 2 * y + 1, c) +
                         two.at(2 * x + 1, 2 * y + 1, c) + 2) /
                        4;
        sum += std::abs(avg - one.at(x, y, c));
      }
  return sum / (double(one.width) * one.height * 4);
}

// Both pictures must hold the same number of values, since the size of `a` bounds the index into
// `b`.
double meanDifference(const Rgba& a, const Rgba& b) {
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
  return sum / double(a.pixels.size());
}

struct Sized {
  std::string path;
  int width;
  int height;
};

std::vector<Sized> exactSizes() {
  return {{"images/intro-logo-screen-1.png", 768, 1400},
          {"images/back-main.png", 768, 700},
          {"images/back-main-logo.png", 768, 256},
          {"images/back-play.png", 768, 700},
          {"images/star-sheet.png", 256, 256}};
}

std::vector<std::string> cardPictures() {
  std::vector<std::string> all{"images/tile-back-2.png"};
  for (int n = 1; n <= 10; ++n) all.push_back(farm(n));
  return all;
}

class TwinPair : public testing::TestWithParam<std::string> {};

TEST_P(TwinPair, DecodesAndTheTwinIsTheSamePictureAtDoubleSize) {
  const Rgba one = loadPng(asset(GetParam()));
  const Rgba two = loadPng(twinPath(asset(GetParam())));
  // Errors come before sizes and sizes before the comparison, because twinDifference reads the
  // twin up to column 2 * width - 1 and row 2 * height - 1.
  ASSERT_TRUE(one.error.empty()) << one.error;
  ASSERT_TRUE(two.error.empty()) << two.error;
  ASSERT_EQ(two.width, 2 * one.width);
  ASSERT_EQ(two.height, 2 * one.height);
  EXPECT_LT(twinDifference(one, two), 4.0);
}

std::vector<std::string> everyPicture() {
  std::vector<std::string> all;
  for (const Sized& s : exactSizes()) all.push_back(s.path);
  for (const std::string& c : cardPictures()) all.push_back(c);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Images, TwinPair, testing::ValuesIn(everyPicture()),
                         [](const testing::TestParamInfo<std::string>& tp) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique in the suite. Cutting 7 characters in front ("images/") and 4
                           // behind (".png") turns "images/farm/3.png" into "farm/3", then
                           // "farm_3".
                           std::string name;
                           for (char ch : tp.param.substr(7, tp.param.size() - 11))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

TEST(Images, ScreenPicturesHaveTheirExactSize) {
  for (const Sized& s : exactSizes()) {
    const Rgba img = loadPng(asset(s.path));
    EXPECT_EQ(img.width, s.width) << s.path;
    EXPECT_EQ(img.height, s.height) << s.path;
  }
}

TEST(Images, CardPicturesAreSquareAndAllTheSameSize) {
  const Rgba back = loadPng(asset("images/tile-back-2.png"));
  // The back is the yardstick: it must be square, and every face is then held to its size, which
  // makes the faces square too.
  EXPECT_EQ(back.width, back.height);
  EXPECT_GE(back.width, 280);
  for (const std::string& path : cardPictures()) {
    const Rgba img = loadPng(asset(path));
    EXPECT_EQ(img.width, back.width) << path;
    EXPECT_EQ(img.height, back.height) << path;
  }
}

// The face is drawn over the back, which stays visible; wherever the back
// shows, the face must cover it, or the back's pattern peeks out around the animal.
TEST(Images, EveryFaceCoversTheCardBack) {
  const Rgba back = loadPng(asset("images/tile-back-2.png"));
  for (int n = 1; n <= 10; ++n) {
    const Rgba face = loadPng(asset(farm(n)));
    // Stops before the loop reads the face at the back's coordinates.
    ASSERT_EQ(face.pixels.size(), back.pixels.size());
    int uncovered = 0;
    // A slack of 8 alpha levels forgives slight differences along smoothed edges: over a back of
    // 255, a face of 247 still covers and 246 does not.
    for (int y = 0; y < back.height; ++y)
      for (int x = 0; x < back.width; ++x)
        if (face.alpha(x, y) + 8 < back.alpha(x, y)) ++uncovered;
    EXPECT_EQ(uncovered, 0) << farm(n);
    EXPECT_EQ(face.alpha(0, 0), 0) << farm(n) << " should be transparent at its rounded corners";
    EXPECT_EQ(face.alpha(face.width / 2, face.height / 2), 255) << farm(n);
  }
}

TEST(Images, TheTenAnimalsAreTenDifferentPictures) {
  std::vector<Rgba> faces;
  for (int n = 1; n <= 10; ++n) faces.push_back(loadPng(asset(farm(n))));
  // Starting b at a + 1 takes each pair once, 45 in all, and never compares a picture with itself,
  // which would give 0.
  for (int a = 0; a < 10; ++a)
    for (int b = a + 1; b < 10; ++b)
      EXPECT_GT(meanDifference(faces[size_t(a)], faces[size_t(b)]), 5.0) << farm(a + 1) << " and " << farm(b + 1);
}

TEST(Images, TheSplashFillsTheWholeScreen) {
  const Rgba img = loadPng(asset("images/intro-logo-screen-1.png"));
  // Counts pixels that are not fully opaque, so a single one at alpha 254 fails the test.
  int seeThrough = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) seeThrough += img.alpha(x, y) < 255;
  EXPECT_EQ(seeThrough, 0);
}

// The lower scenery lies on the sky gradient: clear at the top so the sky
// shows, solid along the bottom edge of the screen.
TEST(Images, LowerSceneryIsClearAtTheTopAndSolidAtTheBottom) {
  for (const char* path : {"images/back-main.png", "images/back-play.png"}) {
    const Rgba img = loadPng(asset(path));
    // Only the first and last rows are held to a value, at every column; the scenery between them
    // may fade as it likes.
    for (int x = 0; x < img.width; ++x) {
      EXPECT_EQ(img.alpha(x, 0), 0) << path << " top, x " << x;
      EXPECT_EQ(img.alpha(x, img.height - 1), 255) << path << " bottom, x " << x;
    }
  }
}

// The word stays inside the middle 600 columns that every screen shape
// shows, clear of the picture's edges, and is big enough to read.
TEST(Images, TheLogoSitsInsideTheMiddleOfItsPicture) {
  const Rgba img = loadPng(asset("images/back-main-logo.png"));
  ASSERT_EQ(img.width, 768);
  int outside = 0, opaque = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // The margin is (768 - 600) / 2 = 84, so columns 84 to 683 are the middle. The first and
      // last rows count as outside, which keeps the word off the top and bottom edges.
      const bool middle = x >= 84 && x < 684 && y > 0 && y < img.height - 1;
      if (!middle && img.alpha(x, y) != 0) ++outside;
      opaque += img.alpha(x, y) == 255;
    }
  EXPECT_EQ(outside, 0);
  // For a picture of 768 by 256, an eighth is 24,576 fully opaque pixels.
  EXPECT_GT(opaque, img.width * img.height / 8);
}

// --- star sheet ------------------------------------------------------------------

struct Frame {
  // x and y are the top left corner; x + width and y + height are the first column and row
  // outside.
  int x, y, width, height;
};

// The descriptor's trimmed rectangles, in sheet units.
const Frame kStarFrames[] = {{2, 2, 58, 53},  {118, 2, 54, 53}, {212, 2, 36, 53},
                             {2, 57, 10, 53}, {174, 2, 36, 53}, {62, 2, 54, 53}};

// The parameter is the scale: 1 loads the sheet itself, 2 its double-size twin.
class StarSheet : public testing::TestWithParam<int> {
 protected:
  int scale() const { return GetParam(); }
  Rgba load() const {
    const std::string path = asset("images/star-sheet.png");
    return loadPng(scale() == 1 ? path : twinPath(path));
  }
};

TEST_P(StarSheet, EachRectangleHoldsATrimmedCentredStar) {
  const Rgba img = load();
  ASSERT_TRUE(img.error.empty()) << img.error;
  ASSERT_EQ(img.width, 256 * scale());
  for (int k = 0; k < 6; ++k) {
    // At scale 2 the rectangle {2, 57, 10, 53} becomes {4, 114, 20, 106}.
    const Frame f{kStarFrames[k].x * scale(), kStarFrames[k].y * scale(), kStarFrames[k].width * scale(),
                  kStarFrames[k].height * scale()};
    int opaque = 0;
    double inkX = 0, ink = 0;
    bool left = false, right = false, top = false, bottom = false;
    for (int y = f.y; y < f.y + f.height; ++y)
      for (int x = f.x; x < f.x + f.width; ++x) {
        const int a = img.alpha(x, y);
        opaque += a >= 128;
        // Alpha weighs each pixel's centre, so inkX / ink is the star's horizontal centre of
        // gravity. Even ink across the first rectangle, x 2 and width 58, would give 31, the same
        // as its middle.
        inkX += a * (x + 0.5);
        ink += a;
        // Even the faintest ink counts as reaching an edge; a rectangle cut too wide leaves a side
        // untouched and fails below.
        if (a > 0) {
          left |= x == f.x;
          right |= x == f.x + f.width - 1;
          top |= y == f.y;
          bottom |= y == f.y + f.height - 1;
        }
      }
    const std::string frame = "star-" + std::to_string(k + 1);
    EXPECT_GT(opaque, f.width * f.height * 3 / 10) << frame;
    EXPECT_TRUE(left && right && top && bottom) << frame << " does not reach every edge of its rectangle";
    // Must hold before the next line divides by ink.
    ASSERT_GT(ink, 0) << frame;
    // The tolerance grows with the scale, so it stays the same in sheet units: 0.75 pixels on the
    // sheet, 1.5 on the twin.
    EXPECT_NEAR(inkX / ink, f.x + f.width / 2.0, 0.75 * scale()) << frame << " is not centred";
  }
}

TEST_P(StarSheet, NothingOutsideTheRectanglesIsVisible) {
  const Rgba img = load();
  ASSERT_TRUE(img.error.empty()) << img.error;
  int stray = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      // The far edges are exclusive: at scale 1 the first rectangle covers columns 2 to 59, and 60
      // and 61 are the gap before the one at 62. Ink in such a gap could bleed into a star drawn
      // with smoothing.
      bool inside = false;
      for (const Frame& f : kStarFrames)
        inside |=
            x >= f.x * scale() && x < (f.x + f.width) * scale() && y >= f.y * scale() && y < (f.y + f.height) * scale();
      if (!inside && img.alpha(x, y) != 0) ++stray;
    }
  EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, StarSheet, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& tp) { return "x" + std::to_string(tp.param); });

}  // namespace
}  // namespace quilbo::assets
