// The game's screens as pictures, taken headless with a fixed seed and compared with the
// references in goldens/ (tools/update-goldens remakes them after a deliberate change).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "config.hpp"
#include "labels.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/screenshot.hpp"
#include "scripts/game.hpp"

namespace {

using platform::headless::Runner;

using sdltest::findText;

// Runs the whole game headless and compares rendered screens with stored pictures. A test calls
// start(), moves through the menus with settle() and tapLabel(), or with playBoard() for all of
// it, and ends in expectPicture(). The pictures depend on exact frames, so changing a step count
// changes what is compared.
class GoldenScreens : public testing::Test {
 protected:
  // Calling this again replaces the running game with a new one, which is how a test takes several
  // pictures without one affecting the next.
  void start(double width = 600, double height = 1024) {
    platform::DeviceProfile profile;
    profile.screenWidth = width;
    profile.screenHeight = height;
    platform::headless::Options options;
    options.assetDir = QUILBO_ASSET_DIR;
    // A fixed calendar time, so nothing drawn from the clock differs between runs.
    options.calendarSeconds = 1700000000;
    // The runner gets a pointer to measurer_, which therefore has to outlive it.
    options.measurer = &measurer_;
    runner_ = std::make_unique<Runner>(profile, options);
    runner_->app().console().setQuiet(true);
    quilbo::startup(runner_->app());
  }
  platform::App& app() { return runner_->app(); }
  Runner& runner() { return *runner_; }

  bool settle(const std::string& scene, const std::string& overlay) {
    return sdltest::settleOn(*runner_, scene, overlay);
  }

  // On failure the ASSERT leaves only this helper; the caller goes on and normally stops at its
  // next settle().
  void tapLabel(const std::string& label) { ASSERT_TRUE(sdltest::tapText(*runner_, label)) << label; }

  // From the title screen to a board; the advert asked for on the way is left to `ads`.
  void playBoard(const std::string& difficulty, const std::string& board, platform::AdMode ads) {
    ASSERT_TRUE(settle("mainScreen", "mainMenu"));
    // Set before the difficulty is tapped, so the mode is in place by the time an advert is asked
    // for.
    app().ads().setMode(ads);
    tapLabel(difficulty);
    ASSERT_TRUE(settle("mainScreen", difficulty == "Easy"     ? "easyMenu"
                                     : difficulty == "Medium" ? "mediumMenu"
                                                              : "hardMenu"));
    tapLabel(board);
    ASSERT_TRUE(settle("playGUI", ""));
  }

  // The board's cards by animal, in the order they lie on the board.
  std::map<int, std::vector<quilbo::Card*>> pairs() {
    // A snapshot of live cards only: a judged pair is missing from the next call, which tests use
    // to notice a match. The map is sorted by number, so begin() is the same pair in every run.
    std::map<int, std::vector<quilbo::Card*>> out;
    for (const auto& card : quilbo::game(app()).liveCards)
      if (card) out[card->num].push_back(card.get());
    return out;
  }

  void tapCard(const quilbo::Card& card) {
    // The card's own origin converted to content coordinates, so the tap lands on it wherever its
    // parent groups have moved it.
    platform::Point c = card.localToContent({0, 0});
    runner_->tap(c.x, c.y);
  }

  void expectPicture(const std::string& name) {
    platform::sdl::Picture picture = shooter_.render(app().stage(), app().device().visible());
    // checkGolden returns an empty text when the pictures agree and otherwise a message, which the
    // failed comparison prints.
    EXPECT_EQ(platform::sdl::checkGolden(picture, std::string(QUILBO_GOLDEN_DIR) + "/" + name + ".png"), "");
  }

 private:
  // The order of these members matters. measurer_ is built from the fonts of shooter_, and
  // runner_, which uses measurer_, comes last so that it is destroyed first. Sharing the fonts
  // also makes text measure as it is drawn.
  platform::sdl::Screenshotter shooter_{QUILBO_ASSET_DIR, quilbo::config::displayProfile().letterbox};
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
  // The default shape, a wider one and a taller one, so the picture shows how the margins fill on
  // either axis.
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

TEST_F(GoldenScreens, TwelveTileBoardDuringAFlipAndAMatchWithStarsInFlight) {
  start();
  playBoard("Easy", "12 Tiles Easy", platform::AdMode::off);
  auto byNum = pairs();
  ASSERT_EQ(byNum.size(), 6u);
  auto& [num, pair] = *byNum.begin();
  ASSERT_EQ(pair.size(), 2u) << num;
  tapCard(*pair[0]);
  // 11 frames are 367 ms: the first half of the turn takes 250 ms, so the face is about 47% open.
  runner().step(11);  // past edge-on: the face opening again
  expectPicture("board-flip");

  tapCard(*pair[1]);
  // Both turns end, the pair is judged and its stars are flying.
  ASSERT_TRUE(runner().runUntil([&] { return pairs().size() == 5; }, 60));
  // 200 ms after judging: the matched cards are still in their 500 ms wait and the stars are in
  // the air.
  runner().step(6);
  expectPicture("board-match-stars");
}

TEST_F(GoldenScreens, WonAndLostOverlays) {
  start();
  playBoard("Easy", "6 Tiles Easy", platform::AdMode::off);
  // pairs() is called once, before the first tap, and a pair's pointers are used only before that
  // pair is matched.
  for (auto& [num, pair] : pairs()) {
    for (quilbo::Card* card : pair) tapCard(*card);
    runner().step();
    // With the step above this makes 19 frames, enough for both turns to end and the pair to be
    // judged before the next is touched.
    runner().runFor(600);
  }
  ASSERT_TRUE(settle("playGUI", "won"));
  expectPicture("won");

  start();
  playBoard("Hard", "6 Tiles Hard", platform::AdMode::off);
  // No card is touched, so the countdown alone brings the overlay.
  ASSERT_TRUE(settle("playGUI", "lost"));
  expectPicture("lost");
}

TEST_F(GoldenScreens, AdvertPanelOverTheBoard) {
  start();
  playBoard("Easy", "6 Tiles Easy", platform::AdMode::manual);
  // Waits at most 150 frames, which is five seconds.
  ASSERT_TRUE(runner().runUntil([&] { return app().ads().shown(); }, 30 * 5));
  runner().step(2);
  expectPicture("advert");
}

}  // namespace
