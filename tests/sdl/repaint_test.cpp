// Painting only what changed leaves the same picture as painting everything, frame after frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "canvas.hpp"
#include "config.hpp"
#include "labels.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/measurer.hpp"
#include "scripts/game.hpp"

namespace {

using platform::headless::Runner;

using sdltest::findText;

// A game played headless; after every frame one canvas paints only the changes, the other all of it.
class Repaint : public testing::Test {
 protected:
  Repaint() {
    platform::DeviceProfile profile;
    profile.screenWidth = 600;
    profile.screenHeight = 1024;
    platform::headless::Options options;
    options.assetDir = QUILBO_ASSET_DIR;
    options.calendarSeconds = 1700000000;
    options.measurer = &measurer_;
    runner_ = std::make_unique<Runner>(profile, options);
    runner_->app().console().setQuiet(true);
    // Hooked up before startup, so that no frame of the game's start goes uncompared.
    runner_->setAfterFrame([this](platform::App& app) { compare(app); });
    quilbo::startup(runner_->app());
  }

  // Both canvases paint the same draw list, so a differing pixel can only come from how they
  // paint. The partial canvas keeps its picture from frame to frame; an area it wrongly leaves
  // alone shows up here as stale pixels.
  void compare(platform::App& app) {
    ++frames_;
    // After the first mismatch only the frame count goes on, so the message names the frame and
    // pixel where the pictures first parted.
    if (mismatch_) return;
    const platform::DrawList list = platform::drawList(app.stage(), partial_.drawing.letterbox());
    if (!partial_.drawing.paintChanges(list).empty()) ++repainted_;
    full_.drawing.paint(list);
    const platform::sdl::Picture a = partial_.read();
    const platform::sdl::Picture b = full_.read();
    for (int y = 0; y < a.height && !mismatch_; ++y) {
      for (int x = 0; x < a.width; ++x) {
        if (a.at(x, y) == b.at(x, y)) continue;
        mismatch_ =
            "frame " + std::to_string(app.frameNumber()) + " differs at " + std::to_string(x) + "," + std::to_string(y);
        break;
      }
    }
  }

  bool settle(const std::string& scene, const std::string& overlay) {
    auto& s = runner_->app().scenes();
    // The names alone are not enough: the scene must also have finished its transition before
    // labels are looked up and tapped. The wait gives up at a limit of 600.
    return runner_->runUntil(
        [&] { return s.currentScene() == scene && s.currentOverlay() == overlay && !s.transitioning(); }, 30 * 20);
  }

  void tapLabel(const std::string& label) {
    const platform::Text* text = findText(runner_->app().stage(), label);
    // A failed ASSERT leaves only this helper, not the test that called it; the settle after each
    // call is what ends the test.
    ASSERT_NE(text, nullptr) << label;
    const platform::Bounds b = text->contentBounds();
    runner_->tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }

  platform::sdl::TtfTextMeasurer measurer_{fonts_};
  sdltest::Canvas partial_{600, 1024, QUILBO_ASSET_DIR, quilbo::config::displayProfile().letterbox};
  sdltest::Canvas full_{600, 1024, QUILBO_ASSET_DIR, quilbo::config::displayProfile().letterbox};
  std::unique_ptr<Runner> runner_;
  std::optional<std::string> mismatch_;
  int frames_ = 0;
  int repainted_ = 0;

 private:
  platform::sdl::Reporter reporter_{[](const std::string&) {}};
  platform::sdl::Fonts fonts_{QUILBO_ASSET_DIR, reporter_};
};

TEST_F(Repaint, OnlyTheChangesPaintTheSamePictureAsEverything) {
  ASSERT_TRUE(settle("mainScreen", "mainMenu"));
  // Set before the game is opened, so no ad comes between the taps.
  runner_->app().ads().setMode(platform::AdMode::off);
  tapLabel("Easy");
  ASSERT_TRUE(settle("mainScreen", "easyMenu"));
  tapLabel("6 Tiles Easy");
  ASSERT_TRUE(settle("playGUI", ""));
  // Cards grouped by num, the two of a pair under one key. The pointers are borrowed from
  // liveCards, whose entries can be null.
  std::map<int, std::vector<quilbo::Card*>> pairs;
  for (const auto& card : quilbo::game(runner_->app()).liveCards)
    if (card) pairs[card->num].push_back(card.get());
  // A wrong pair turns both back; then every pair, its stars flying.
  auto tap = [&](const quilbo::Card& card) {
    const platform::Point c = card.localToContent({0, 0});
    runner_->tap(c.x, c.y);
  };
  // The first card of two different keys, hence certainly not a pair.
  tap(*pairs.begin()->second[0]);
  runner_->step();
  tap(*std::next(pairs.begin())->second[0]);
  // Leaves time for both cards to turn back, since the loop below taps them again as parts of
  // their own pairs.
  runner_->runFor(2000);
  for (auto& [num, pair] : pairs) {
    for (quilbo::Card* card : pair) tap(*card);
    runner_->step();
    runner_->runFor(600);
  }
  EXPECT_TRUE(settle("playGUI", "won"));
  runner_->runFor(1000);
  EXPECT_FALSE(mismatch_) << mismatch_.value_or("");
  // Guards against a run that passes because hardly any frames were compared.
  EXPECT_GT(frames_, 200);
  // Still frames repaint nothing.
  EXPECT_LT(repainted_, frames_);
}

}  // namespace
