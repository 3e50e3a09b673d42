/*
 * Checks picture comparison, PNG saving and loading, and the golden check that reports a mismatch
 * as a message and as files beside the reference. The tests start from small pictures of one
 * colour and change single pixels, so the expected counts can be worked out by hand. Files go to
 * the temporary directory under names holding the process id, which keeps test processes running
 * side by side apart. The golden tests also depend on the QUILBO_UPDATE_GOLDENS variable, which
 * their fixture clears first and puts back afterwards.
 */
#include "platform/sdl/picture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "declared_png.hpp"

namespace {

using platform::sdl::Picture;
using platform::sdl::Rgba;

Picture filled(int w, int h, Rgba c) {
  Picture p(w, h);
  for (auto& px : p.pixels) px = c;
  return p;
}

TEST(ComparePictures, AllowsTheToleranceAndCountsWhatIsBeyondIt) {
  struct Case {
    const char* what;
    Picture actual;
    bool same;
    int differing;
    // The largest difference in one colour channel, given even when it is within the tolerance: 8
    // for a picture that still counts as the same.
    int worst;
  };
  Picture expected = filled(4, 3, {100, 100, 100, 255});
  Picture within = expected;
  // 108 and 92 are each exactly 8 from 100, so the tolerance is inclusive and holds in both
  // directions.
  within.at(1, 1) = {108, 92, 100, 255};
  Picture beyond = expected;
  // Blue is 9 off, one past the tolerance; the next pixel differs only in alpha, by 255, which
  // shows that alpha is compared too.
  beyond.at(2, 0) = {100, 100, 109, 255};
  beyond.at(3, 2) = {100, 100, 100, 0};
  const Case cases[] = {
      {"identical", expected, true, 0, 0},
      {"within", within, true, 0, 8},
      {"beyond", beyond, false, 2, 255},
  };
  for (const Case& c : cases) {
    auto result = platform::sdl::compare(expected, c.actual, 8);
    EXPECT_EQ(result.same, c.same) << c.what;
    EXPECT_EQ(result.differing, c.differing) << c.what;
    EXPECT_EQ(result.worst, c.worst) << c.what;
  }
  auto result = platform::sdl::compare(expected, beyond, 8);
  EXPECT_EQ(result.difference.at(2, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_NE(result.difference.at(0, 0), (Rgba{255, 0, 0, 255}));
  // 3 by 4 holds the same twelve pixels as 4 by 3, so comparing pixel counts alone would miss
  // this.
  auto sized = platform::sdl::compare(expected, filled(3, 4, {100, 100, 100, 255}), 8);
  EXPECT_FALSE(sized.same);
  EXPECT_TRUE(sized.sizeDiffers);
}

TEST(ComparePictures, PngRoundTripKeepsEveryPixel) {
  auto path = std::filesystem::temp_directory_path() / ("quilbo-png-" + std::to_string(::getpid()) + ".png");
  Picture p(3, 2);
  p.at(0, 0) = {1, 2, 3, 255};
  // A partly transparent pixel, whose colour must come back exactly and not scaled by its alpha.
  p.at(2, 1) = {250, 128, 0, 64};
  ASSERT_TRUE(platform::sdl::savePng(p, path.string()));
  auto back = platform::sdl::loadPng(path.string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_EQ(back->pixels, p.pixels);
  std::filesystem::remove(path);
  EXPECT_FALSE(platform::sdl::loadPng(path.string()));
}

TEST(ComparePictures, APictureDeclaringMoreThanTheGameDrawsIsNotDecoded) {
  auto path = std::filesystem::temp_directory_path() / ("quilbo-huge-" + std::to_string(::getpid()) + ".png");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // loadPng opens it.
  std::ofstream(path, std::ios::binary) << testpng::declaring(60000, 60000);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::sdl::loadPng(path.string()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::filesystem::remove(path);
}

// The golden check itself: what it writes next to the reference and what it says.
class GoldenCheck : public testing::Test {
 protected:
  GoldenCheck() : dir_(std::filesystem::temp_directory_path() / ("quilbo-golden-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    // Checked here as they are in a normal run, even while the references are being remade.
    if (const char* update = std::getenv("QUILBO_UPDATE_GOLDENS")) saved_ = update;
    // The value is copied before this, since unsetenv may invalidate the pointer getenv gave.
    unsetenv("QUILBO_UPDATE_GOLDENS");
  }
  ~GoldenCheck() override {
    std::filesystem::remove_all(dir_);
    if (saved_) setenv("QUILBO_UPDATE_GOLDENS", saved_->c_str(), 1);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }

 private:
  std::filesystem::path dir_;
  // Empty when the variable was not set, which differs from set to an empty string.
  std::optional<std::string> saved_;
};

TEST_F(GoldenCheck, MissingReferenceFailsAndWritesTheActualPicture) {
  std::string message = platform::sdl::checkGolden(filled(2, 2, {9, 9, 9, 255}), file("screen.png"));
  EXPECT_NE(message.find("no reference"), std::string::npos) << message;
  EXPECT_TRUE(exists("screen.actual.png"));
  // The reference is not created from the actual picture, so a repeated run cannot pass by itself.
  EXPECT_FALSE(exists("screen.png"));
}

TEST_F(GoldenCheck, MismatchWritesActualAndDifferenceAndAMatchCleansThemUp) {
  Picture expected = filled(5, 5, {0, 0, 0, 255});
  ASSERT_TRUE(platform::sdl::savePng(expected, file("screen.png")));
  Picture actual = expected;
  actual.at(4, 4) = {200, 0, 0, 255};
  std::string message = platform::sdl::checkGolden(actual, file("screen.png"));
  EXPECT_NE(message.find("1 pixels differ"), std::string::npos) << message;
  EXPECT_NE(message.find(file("screen.diff.png")), std::string::npos) << message;
  auto written = platform::sdl::loadPng(file("screen.actual.png"));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->pixels, actual.pixels);
  auto difference = platform::sdl::loadPng(file("screen.diff.png"));
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->at(4, 4), (Rgba{255, 0, 0, 255}));

  // This must follow the mismatch: only then are there leftover files for the match to remove.
  EXPECT_EQ(platform::sdl::checkGolden(expected, file("screen.png")), "");
  EXPECT_FALSE(exists("screen.actual.png"));
  EXPECT_FALSE(exists("screen.diff.png"));
}

TEST_F(GoldenCheck, UpdateModeWritesTheReference) {
  setenv("QUILBO_UPDATE_GOLDENS", "1", 1);
  Picture p = filled(2, 3, {1, 2, 3, 255});
  // The folder "new" does not exist yet, so the update has to create it.
  EXPECT_EQ(platform::sdl::checkGolden(p, file("new/screen.png")), "");
  unsetenv("QUILBO_UPDATE_GOLDENS");
  // With the variable cleared this is an ordinary check, which passes only if the reference was
  // really written.
  EXPECT_EQ(platform::sdl::checkGolden(p, file("new/screen.png")), "");
}

}  // namespace
