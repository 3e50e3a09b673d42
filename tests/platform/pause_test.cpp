#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/fixture.hpp"
#include "platform/scenes.hpp"

namespace platform {
namespace {

using test::EngineTest;

// What each facility did on one frame, as a line per facility.
struct Sample {
  int frame;
  std::string what;
  friend bool operator==(const Sample&, const Sample&) = default;
};

std::ostream& operator<<(std::ostream& os, const Sample& s) { return os << "frame " << s.frame << ": " << s.what; }

// Every facility the game runs on, armed at start-up, sampled after every frame: timers once
// and repeating, a tween, a frame-counted call, a sprite, a scene effect and a frame listener.
// The engine's own timer goes on whatever the game does.
class Rig {
 public:
  Rig() {
    app.console().setQuiet(true);
    auto& timers = app.timers();
    timers.performDetached(700, [this] { note("timer 700"); });
    timers.performDetached(
        300, [this] { note("repeating 300"); }, 4);
    timers.performDetached(
        500, [this] { note("engine 500"); }, 3, TimerOwner::engine);
    app.frameCalls().after(1.0, [this] { note("frame call 1 s"); });
    box_ = &app.stage().add<Rect>(10, 10);
    app.tweens().toDetached(*box_,
                            {.x = 900.0, .time = 1200, .onComplete = [this](DisplayObject&) { note("tween done"); }});
    auto sheet = std::make_shared<ImageSheet>();
    for (int i = 0; i < 4; ++i) sheet->frames.push_back({i * 10, 0, 8, 6, 1, 2, 12, 10});
    sprite_ = &app.stage().add<Sprite>(sheet, std::vector<SpriteSequence>{{"spin", {1, 2, 3, 4}, 400, 0}});
    sprite_->play();
    for (const char* name : {"A", "B"}) app.scenes().add(name, [] { return std::make_unique<Scene>(); });
    app.scenes().gotoScene("A");
    app.scenes().gotoScene("B", Effect::crossFade, 900);
    scenes_ = app.scenes().observe([this](const SceneOp& op) {
      if (op.op == SceneOpKind::notify) note(std::string("scene ") + toString(op.notice) + " " + op.name);
    });
    listener_ = app.frameListeners().add([this](double t) { listened_ = t; });
  }

  // Runs to `last`, the game paused from frame `from` for `frames` frames (asked for in the
  // frame before, so the pause takes effect on `from`).
  std::vector<Sample> run(int last, int from = 0, int frames = 0) {
    while (app.frameNumber() < last) {
      const int next = app.frameNumber() + 1;
      if (next == from) app.pauseGame();
      if (next == from + frames) app.resumeGame();
      runner.step();
      note("x " + std::to_string(box_->x) + " sprite " + std::to_string(sprite_->frame()) + " heard " +
           std::to_string(listened_));
    }
    return samples_;
  }

  headless::Runner runner{DeviceProfile{}, headless::Options{QUILBO_ASSET_DIR}};
  App& app = runner.app();

 private:
  void note(std::string what) { samples_.push_back({app.frameNumber(), std::move(what)}); }
  Rect* box_ = nullptr;
  Sprite* sprite_ = nullptr;
  Connection scenes_;
  Connection listener_;
  double listened_ = -1;
  std::vector<Sample> samples_;
};

// Under a pause the game does nothing at all, and afterwards it does what it would have done,
// as many frames later as it stood still. The engine's timer keeps its own frames.
TEST(GamePause, TheGameStandsStillAndGoesOnWhereItWas) {
  struct Case {
    int from;
    int frames;
  };
  // In the middle of everything, on a timer's own due frame, for one frame, and long.
  const Case cases[] = {{12, 20}, {9, 5}, {21, 1}, {2, 100}};
  const int last = 60;
  const std::vector<Sample> reference = Rig().run(last);
  for (const Case& c : cases) {
    SCOPED_TRACE("paused from frame " + std::to_string(c.from) + " for " + std::to_string(c.frames));
    Rig rig;
    const std::vector<Sample> got = rig.run(last + c.frames, c.from, c.frames);
    std::vector<Sample> expected;
    std::string still;  // the sample of the last frame the game ran
    bool heldInserted = false;
    for (const Sample& s : reference) {
      if (s.what.rfind("engine", 0) == 0) continue;
      if (s.frame < c.from) {
        if (s.what.rfind("x ", 0) == 0) still = s.what;
        expected.push_back(s);
        continue;
      }
      if (!heldInserted) {
        for (int f = c.from; f < c.from + c.frames; ++f) expected.push_back({f, still});
        heldInserted = true;
      }
      expected.push_back({s.frame + c.frames, s.what});
    }
    std::vector<Sample> game;
    std::vector<int> engine;
    for (const Sample& s : got) {
      if (s.what.rfind("engine", 0) == 0)
        engine.push_back(s.frame);
      else
        game.push_back(s);
    }
    EXPECT_EQ(game, expected);
    EXPECT_EQ(engine, (std::vector<int>{15, 30, 45}));
  }
}

TEST_F(EngineTest, APauseTakesEffectFromTheNextFrameAndGameTimeLeavesItOut) {
  runner.step(10);
  app.pauseGame();
  EXPECT_FALSE(app.gamePaused());
  EXPECT_EQ(app.gameClock().frame(), 10);
  runner.step();
  EXPECT_TRUE(app.gamePaused());
  runner.step(29);
  EXPECT_EQ(app.gameClock().frame(), 10);
  EXPECT_EQ(app.gameClock().now(), frameTime(10));
  app.resumeGame();
  runner.step();
  EXPECT_FALSE(app.gamePaused());
  EXPECT_EQ(app.gameClock().frame(), 11);
  EXPECT_NEAR(app.gameClock().now(), frameTime(11), timeTolerance);
  EXPECT_EQ(app.frameNumber(), 41);
  EXPECT_EQ(app.now(), frameTime(41)) << "the engine's time goes on";
}

// A timer the game arms while it stands still (from an engine timer's callback) counts from the
// last frame the game ran: its time starts with the resume.
TEST_F(EngineTest, AGameTimerArmedDuringAPauseCountsFromTheResume) {
  int fired = -1;
  app.pauseGame();
  runner.step();
  app.timers().performDetached(
      100, [&] { app.timers().performDetached(500, [&] { fired = app.frameNumber(); }); }, 1, TimerOwner::engine);
  runner.step(30);
  app.resumeGame();
  runner.step(30);
  EXPECT_EQ(fired, 32 + 14);  // 500 ms after game frame 0, and frame 32 is game frame 1
}

// The advert panel holds the game for as long as it is up, and no longer; the alert holds nothing.
TEST_F(EngineTest, TheAdvertPanelPausesTheGameButTheAlertDoesNot) {
  auto& ads = app.ads();
  ads.setMode(AdMode::manual);
  ads.setLoadDelay(100);
  ads.init(
      [&](const AdEvent& e) {
        if (e.phase == AdPhase::init) ads.setAgeRestricted(true);
        if (e.phase == AdPhase::loaded) ads.show("interstitial");
      },
      {"HouseAds-Test_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_01234567", false});
  runner.step();
  ads.load("interstitial");
  ASSERT_TRUE(runner.runUntil([&] { return ads.shown(); }, 10));
  runner.step();
  EXPECT_TRUE(app.gamePaused());
  runner.step(30);
  EXPECT_TRUE(app.gamePaused());
  ads.close();
  runner.step();
  EXPECT_FALSE(app.gamePaused());

  app.system().showAlert("Quit?", "Leave the game?", {"YES", "NO"}, [](int) {});
  runner.step(5);
  EXPECT_TRUE(app.system().alertShown());
  EXPECT_FALSE(app.gamePaused());
}

}  // namespace
}  // namespace platform
