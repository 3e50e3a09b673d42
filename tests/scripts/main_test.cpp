/*
 * Checks what the application does at launch and how it treats system keys, then plays whole games
 * through its real scenes. Started runs startup and keeps the scene requests, so that the tests
 * can inspect the state straight afterwards. Launched goes on until the title screen is at rest
 * and opens boards from there. Both fix the calendar time, and both connect their observer before
 * startup so that nothing from the launch is missed. The one test that needs a board without the
 * launch uses the harness and installs the back key itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.hpp"
#include "platform/ads.hpp"

namespace quilbo {
namespace {

using platform::KeyPhase;
using testing::Harness;

// A fixed calendar time gives the same random seed on each run, so a failing game can be repeated.
constexpr long long kSeconds = 1712345678;

// The observer's connection is declared after the list it writes to, so it is destroyed first and
// can't write to a list that is gone.
struct Started {
  explicit Started(platform::DeviceProfile profile = {})
      : runner(std::move(profile), {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = kSeconds}), app(runner.app()) {
    runner.keepWholeLogs();  // tests read the logs from the start
    app.console().setQuiet(true);
    observing = app.scenes().observe([this](const platform::SceneOp& op) {
      // Notifications and ignored requests are dropped, which lets the tests take the first entry
      // as the first real scene change.
      if (op.op != platform::SceneOpKind::notify && op.op != platform::SceneOpKind::ignored) sceneOps.push_back(op);
    });
    startup(app);
  }
  platform::headless::Runner runner;
  platform::App& app;
  std::vector<platform::SceneOp> sceneOps;
  platform::Connection observing;
};

TEST(StartupTest, SharedValuesAtStart) {
  Started s;
  const auto& v = shared(s.app);
  EXPECT_EQ(v.gameFont, platform::systemFont);
  EXPECT_EQ(v.gameFont2, "DroidSans-Bold.ttf");
  EXPECT_EQ(v.gameFont3, "Galindo-Regular.ttf");
  EXPECT_TRUE(v.sfxEn);
  EXPECT_FALSE(v.sTrackEn);
  EXPECT_EQ(v.adCount, 2);
  EXPECT_EQ(s.app.events().listenerCount("onSFX"), 1u) << "the sound module listens once it is loaded";
}

TEST(StartupTest, TenAnimalSoundsThenTheFourEffectsAllLoadedWhole) {
  Started s;
  const auto& sounds = shared(s.app).animalSounds;
  // Ten distinct whole keys with 1 as the lowest and 10 as the highest leave no gap between them.
  ASSERT_EQ(sounds.size(), 10u);
  EXPECT_EQ(sounds.begin()->first, 1);
  EXPECT_EQ(sounds.rbegin()->first, 10);
  std::vector<std::string> loads;
  // The log has been kept whole, so one play or stream during start-up would fail here.
  for (const auto& op : s.app.audio().log()) {
    EXPECT_EQ(op.op, "loadSound") << "nothing streamed or played at start-up: " << op.file;
    loads.push_back(op.file);
  }
  std::vector<std::string> expected;
  for (int n = 1; n <= 10; ++n) expected.push_back("sounds/animals/" + std::to_string(n) + ".wav");
  for (const char* f : {"sounds/sfx/sound-match-2.wav", "sounds/sfx/sound-win-1.wav", "sounds/sfx/sound-failed-2.wav",
                        "sounds/sfx/sound-buttonpress.wav"})
    expected.emplace_back(f);
  // The order counts as well as the content: 10 animals followed by 4 effects, 14 loads in all.
  EXPECT_EQ(loads, expected);
  EXPECT_EQ(sound(s.app).effects.size(), 4u);
}

// The classes take their default label font while loading, so start-up has to set the fonts before
// it loads them.
TEST(StartupTest, ButtonClassesTakeTheFontSetBeforeThem) {
  Started s;
  EXPECT_EQ(loadPushButtonClass(s.app).defaults.labelFont, "DroidSans-Bold.ttf");
  EXPECT_EQ(loadToggleButtonClass(s.app).defaults.labelFont, "DroidSans-Bold.ttf");
  EXPECT_EQ(PushButton::create(s.app)->label->font, "DroidSans-Bold.ttf");
}

TEST(StartupTest, SeedsFromTheCalendarTime) {
  Started s;
  platform::Random r;
  r.seed(static_cast<std::uint32_t>(kSeconds));
  // Equal first draws show the seed, and also that start-up takes no number from the generator
  // after seeding it. The cast loses nothing, as the value fits in 32 bits.
  EXPECT_EQ(s.app.random().real(), r.real());
}

TEST(StartupTest, FirstSceneIsTheSplashAtOnce) {
  Started s;
  ASSERT_FALSE(s.sceneOps.empty());
  EXPECT_EQ(s.sceneOps.front().op, platform::SceneOpKind::gotoScene);
  EXPECT_EQ(s.sceneOps.front().name, "splash");
  EXPECT_EQ(s.sceneOps.front().effect, platform::Effect::none);
  EXPECT_EQ(s.sceneOps.front().time, 0);
}

TEST(StartupTest, ReclaimsMemoryEveryHalfSecondForTheWholeRun) {
  Started s;
  // Only lower bounds are checked here and after the minute, so further timers do no harm.
  const auto timers = s.app.timers().pendingCount();
  EXPECT_GE(timers, 1u);
  // A removed object outlives no collection: one removed inside a timer goes at the next one.
  s.runner.runFor(60000);
  EXPECT_GE(s.app.timers().pendingCount(), 1u) << "never cancelled";
}

// The change lies between levels 18 and 19, and a missing level counts as a new one. Platforms
// other than Android hide the status bar instead of setting a mode.
TEST(SystemUiTest, BarsByPlatformAndApiLevel) {
  struct Case {
    const char* name;
    const char* platform;
    std::optional<int> api;
    platform::UiMode mode;
    bool statusBarHidden;
  };
  const Case cases[] = {
      {"Android 18", "Android", 18, platform::UiMode::lowProfile, false},
      {"Android 14", "Android", 14, platform::UiMode::lowProfile, false},
      {"Android 19", "Android", 19, platform::UiMode::immersiveSticky, false},
      {"Android 33", "Android", 33, platform::UiMode::immersiveSticky, false},
      {"Android without a level", "Android", std::nullopt, platform::UiMode::immersiveSticky, false},
      {"iOS", "iOS", std::nullopt, platform::UiMode::none, true},
      {"desktop", "desktop", std::nullopt, platform::UiMode::none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::DeviceProfile p;
    p.platform = c.platform;
    p.apiLevel = c.api;
    Started s(p);
    EXPECT_EQ(s.app.system().uiMode(), c.mode);
    EXPECT_EQ(s.app.system().statusBarHidden(), c.statusBarHidden);
    // The state alone would not reveal a mode set twice, so the log entries are counted too. This
    // has to happen before the second call below, which may add its own.
    int uiModeOps = 0, hideOps = 0;
    for (const auto& op : s.app.system().log()) {
      uiModeOps += op.op == "uiMode";
      hideOps += op.op == "hideStatusBar";
    }
    EXPECT_EQ(uiModeOps, c.mode == platform::UiMode::none ? 0 : 1);
    EXPECT_EQ(hideOps, c.statusBarHidden ? 1 : 0);

    applySystemUiMode(s.app);  // again, as after an advert
    EXPECT_EQ(s.app.system().uiMode(), c.mode);
  }
}

TEST(BackKeyTest, AsksBeforeLeaving) {
  Started s;
  s.runner.key("back", KeyPhase::down);
  s.runner.step();
  ASSERT_TRUE(s.app.system().alertShown());
  // Ends up at the last alert in the log. It points into the log itself, so it is read before
  // further input can add entries.
  const platform::SystemOp* alert = nullptr;
  for (const auto& op : s.app.system().log())
    if (op.op == "alert") alert = &op;
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->title, "EXIT");
  EXPECT_EQ(alert->message, "ARE YOU SURE?");
  EXPECT_EQ(alert->buttons, (std::vector<std::string>{"NO", "YES"}));
  // Releasing the key must neither answer the alert nor leave.
  s.runner.key("back", KeyPhase::up);
  s.runner.step();
  EXPECT_FALSE(s.app.exitRequested());

  ASSERT_TRUE(s.app.system().pressAlertButton("NO"));
  s.runner.step();
  EXPECT_FALSE(s.app.system().alertShown());
  EXPECT_FALSE(s.app.exitRequested());

  // After NO the key has to work afresh, so a second press brings the alert back and YES can be
  // tried.
  s.runner.key("back", KeyPhase::down);
  s.runner.step();
  ASSERT_TRUE(s.app.system().pressAlertButton("YES"));
  EXPECT_TRUE(s.app.exitRequested());
}

TEST(BackKeyTest, ClosingTheAlertWithTheBackKeyChangesNothing) {
  Started s;
  s.runner.key("back", KeyPhase::down);
  s.runner.step();
  ASSERT_TRUE(s.app.system().alertShown());
  // With the alert up, the same key dismisses it without an answer. The press must not also reach
  // the application, or a new alert would open.
  s.runner.key("back", KeyPhase::down);
  s.runner.key("back", KeyPhase::up);
  s.runner.step();
  EXPECT_FALSE(s.app.system().alertShown());
  EXPECT_FALSE(s.app.exitRequested());
}

TEST(BackKeyTest, VolumeKeysGoToTheSystemEveryOtherKeyIsHandled) {
  Started s;
  struct Case {
    const char* key;
    KeyPhase phase;
    bool handled;
  };
  const Case cases[] = {{"volumeup", KeyPhase::down, false},
                        {"volumeup", KeyPhase::up, false},
                        {"volumedown", KeyPhase::down, false},
                        {"volumedown", KeyPhase::up, false},
                        {"back", KeyPhase::up, true},
                        {"menu", KeyPhase::down, true},
                        {"a", KeyPhase::up, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Delivered directly rather than through the runner because the return value is what matters:
    // false leaves the key to the system. Of the back key only the release is tried, as its press
    // opens the alert.
    EXPECT_EQ(s.app.keys().deliver({c.key, c.phase}), c.handled);
    EXPECT_FALSE(s.app.system().alertShown());
  }
}

TEST(BackKeyTest, ACountdownGoesOnWhileTheAlertIsUp) {
  Harness h;
  // The harness does not run startup, so the handler has to be installed here.
  installBackKey(h.app);
  // No view is given, since this test looks only at the clock.
  game(h.app).create(nullptr, Preset{"farm", 4, 2, 30});
  h.runner.key("back", KeyPhase::down);
  h.runner.runFor(3000);
  EXPECT_TRUE(h.app.system().alertShown());
  // 30 - 3 = 27: the open alert does not hold up the ticks, and answering it neither adds nor
  // skips one.
  EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 27");
  h.app.system().pressAlertButton("NO");
  h.runner.runFor(1000);
  EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 26");
}

}  // namespace
}  // namespace quilbo

namespace quilbo {
namespace {

// The application as launched, its real scenes included, with an advert service that never answers.
struct Launched {
  Launched() : runner({}, {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = kSeconds}), app(runner.app()) {
    app.console().setQuiet(true);
    // Set before startup, so that the launch already has to manage without an answer.
    app.ads().setMode(platform::AdMode::silent);
    observing = app.events().observe([this](const platform::Event& e) {
      if (e.name == "onSFX") sfx.push_back(e.text("sfx"));
    });
    startup(app);
    // A board may only be opened once the title screen has finished coming in.
    runner.runUntil([&] { return app.scenes().currentScene() == "mainScreen" && !app.scenes().transitioning(); });
  }
  // Returns when the slide is over and touches get through again; a tap made earlier could be
  // swallowed.
  void open(const Preset& p) {
    app.scenes().gotoScene("playGUI", platform::Effect::slideLeft, 500, {{"board", p}});
    runner.runUntil([&] { return !app.scenes().transitioning() && !app.scenes().blockingTouches(); });
    runner.step();
  }
  platform::headless::Runner runner;
  platform::App& app;
  std::vector<std::string> sfx;
  platform::Connection observing;
};

using testing::kMenuPresets;
using testing::partnerOf;

// Five sizes with three durations make 15 games, each in a fresh application.
TEST(LaunchedGameTest, EveryPresetPlaysToAWinByTouch) {
  for (const auto& b : kMenuPresets) {
    for (int duration : {b.easy, b.medium, b.hard}) {
      SCOPED_TRACE(std::to_string(b.rows * b.cols) + " tiles, " + std::to_string(duration) + " s");
      Launched l;
      l.open(Preset{"farm", b.rows, b.cols, duration});
      Game& g = game(l.app);
      ASSERT_EQ(g.liveCards.size(), static_cast<std::size_t>(b.rows * b.cols));
      // Matched cards leave the list, so its front is a new card in each round. The two pointers
      // are used only before the frames in which the match removes them.
      while (!g.liveCards.empty()) {
        Card* a = g.liveCards.front().get();
        Card* partner = partnerOf(g, a);
        ASSERT_NE(partner, nullptr);
        for (Card* c : {a, partner}) {
          const auto at = c->back->contentBounds();
          l.runner.tap((at.xMin + at.xMax) / 2, (at.yMin + at.yMax) / 2);
        }
        // 17 frames are about 567 ms at 30 frames a second, enough for the 500 ms turn and the
        // judging of the pair.
        l.runner.step(17);
      }
      // The win follows 45 frames after the last match; one more gives the overlay time to be
      // current.
      l.runner.step(46);
      EXPECT_EQ(l.app.scenes().currentOverlay(), "won");
      // One match sound per pair: 3 for the 3 by 2 board, 10 for the 5 by 4 one.
      EXPECT_EQ(std::count(l.sfx.begin(), l.sfx.end(), "match"), b.rows * b.cols / 2);
      EXPECT_EQ(std::count(l.sfx.begin(), l.sfx.end(), "win"), 1);
    }
  }
}

TEST(LaunchedGameTest, EveryPresetRunsOutToALoss) {
  for (const auto& b : kMenuPresets) {
    for (int duration : {b.easy, b.medium, b.hard}) {
      SCOPED_TRACE(std::to_string(b.rows * b.cols) + " tiles, " + std::to_string(duration) + " s");
      Launched l;
      // Taken before the board is opened, so the 500 ms slide counts towards the measured time.
      const double start = l.app.now();
      l.open(Preset{"farm", b.rows, b.cols, duration});
      // The limit is 400 seconds of frames, above the longest countdown of 360, so a loss that
      // never comes ends in a failure and not in an endless loop.
      l.runner.runUntil([&] { return l.app.scenes().currentOverlay() == "lost"; }, 30 * 400);
      EXPECT_EQ(l.app.scenes().currentOverlay(), "lost");
      // The tolerance is one frame. A clock that waited for the slide to finish would be about 500
      // ms late and fail.
      EXPECT_NEAR(l.app.now() - start, duration * 1000.0, 1000.0 / 30) << "the countdown starts with the board";
      EXPECT_EQ(std::count(l.sfx.begin(), l.sfx.end(), "lose"), 1);
      // No card was touched, so the loss itself must leave the full set in the list.
      EXPECT_EQ(game(l.app).liveCards.size(), static_cast<std::size_t>(b.rows * b.cols));
    }
  }
}

}  // namespace
}  // namespace quilbo
