// The game's screens as pictures, taken headless with a fixed seed and compared with the
// references in goldens/ (tools/update-goldens remakes them after a deliberate change).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "main.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/screenshot.hpp"

namespace {

using platform::headless::Runner;

const platform::Text* findText(const platform::DisplayObject& o, const std::string& label) {
  if (auto* text = dynamic_cast<const platform::Text*>(&o))
    return text->text == label && text->worldVisible() ? text : nullptr;
  if (auto* group = dynamic_cast<const platform::Group*>(&o)) {
    for (const auto& child : group->children())
      if (const platform::Text* found = findText(*child, label)) return found;
  }
  return nullptr;
}

class GoldenScreens : public testing::Test {
 protected:
  void start(double width = 600, double height = 1024) {
    platform::DeviceProfile profile;
    profile.screenWidth = width;
    profile.screenHeight = height;
    platform::headless::Options options;
    options.assetDir = QUILBO_ASSET_DIR;
    options.calendarSeconds = 1700000000;
    options.measurer = &measurer_;
    runner_ = std::make_unique<Runner>(profile, options);
    runner_->app().console().setQuiet(true);
    quilbo::startup(runner_->app());
  }
  platform::App& app() { return runner_->app(); }
  Runner& runner() { return *runner_; }

  bool settle(const std::string& scene, const std::string& overlay) {
    bool reached = runner_->runUntil(
        [&] {
          auto& s = app().scenes();
          return s.currentScene() == scene && s.currentOverlay() == overlay && !s.transitioning();
        },
        30 * 20);
    runner_->step(3);
    return reached;
  }

  void tapLabel(const std::string& label) {
    const platform::Text* text = findText(app().stage(), label);
    ASSERT_NE(text, nullptr) << label;
    platform::Bounds b = text->contentBounds();
    runner_->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  void expectPicture(const std::string& name) {
    platform::sdl::Picture picture = shooter_.render(app().stage(), app().device().visible());
    EXPECT_EQ(platform::sdl::checkGolden(picture, std::string(QUILBO_GOLDEN_DIR) + "/" + name + ".png"), "");
  }

 private:
  platform::sdl::Screenshotter shooter_{QUILBO_ASSET_DIR};
  platform::sdl::TtfTextMeasurer measurer_{shooter_.fonts()};
  std::unique_ptr<Runner> runner_;
};

TEST_F(GoldenScreens, Splash) {
  start();
  runner().step(2);
  expectPicture("splash");
}

TEST_F(GoldenScreens, TitleWithTheMainMenuAtThreeWindowShapes) {
  struct Case {
    double width, height;
    const char* name;
  };
  const Case cases[] = {{600, 1024, "title"}, {768, 1024, "title-768x1024"}, {600, 1300, "title-600x1300"}};
  for (const Case& c : cases) {
    start(c.width, c.height);
    ASSERT_TRUE(settle("mainScreen", "mainMenu")) << c.name;
    expectPicture(c.name);
  }
}

TEST_F(GoldenScreens, MediumMenuOptionsAndTheExitAlert) {
  start();
  ASSERT_TRUE(settle("mainScreen", "mainMenu"));
  tapLabel("Medium");
  ASSERT_TRUE(settle("mainScreen", "mediumMenu"));
  expectPicture("medium-menu");

  start();
  ASSERT_TRUE(settle("mainScreen", "mainMenu"));
  tapLabel("Options");
  ASSERT_TRUE(settle("mainScreen", "optionsOverlay"));
  expectPicture("options");

  start();
  ASSERT_TRUE(settle("mainScreen", "mainMenu"));
  runner().key("back", platform::KeyPhase::down);
  runner().key("back", platform::KeyPhase::up);
  runner().step(3);
  ASSERT_TRUE(app().system().alertShown());
  expectPicture("exit-alert");
}

}  // namespace
