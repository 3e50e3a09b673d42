#include "platform/loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.hpp"

namespace platform {
namespace {

// A host on a clock of its own: each sleep ends where `wake` says, and `onPoll` may act on the
// loop at every poll. It remembers what it presented and when.
class FakeHost : public Host {
 public:
  explicit FakeHost(const App& app) : app_(app) {}

  double now = 0;
  std::function<double(double due, double now)> wake = [](double due, double) { return due; };
  std::function<void(Loop&)> onPoll;
  std::optional<Letterbox> box = Letterbox{};
  bool stop = false;
  struct Picture {
    int frame;  // the last frame that ran before it
    double realMs;
  };
  std::vector<Picture> presented;
  int sleeps = 0;

  void poll(Loop& loop) override {
    if (onPoll) onPoll(loop);
  }
  double realMs() override { return now; }
  void sleepUntil(double ms) override {
    ++sleeps;
    now = std::max(now, wake(ms, now));
  }
  std::optional<Letterbox> output() override { return box; }
  void present(const DrawList&) override { presented.push_back({app_.frameNumber(), now}); }
  bool stopRequested() const override { return stop; }

 private:
  const App& app_;
};

// An application with one box on its stage, a fake host, and a record of every frame that ran.
struct Rig {
  struct Ran {
    int frame;
    double gameMs;
    double realMs;
  };

  Rig() {
    backend.recorder().keepWholeLog();  // tests read the device's operations from the start
    app.console().setQuiet(true);
    box = &app.stage().add<Rect>(100, 100);
  }
  // Runs the loop until it ends; `afterFrame` runs after the frame is recorded.
  void run(LoopOptions options, const std::function<void(App&)>& afterFrame = {}) {
    options.afterFrame = [this, afterFrame](App& a) {
      ran.push_back({a.frameNumber(), a.now(), host.now});
      if (afterFrame) afterFrame(a);
    };
    Loop(app, host, std::move(options)).run();
  }
  std::vector<int> frames() const {
    std::vector<int> n;
    for (const Ran& r : ran) n.push_back(r.frame);
    return n;
  }
  std::vector<int> presentedFrames() const {
    std::vector<int> n;
    for (const auto& p : host.presented) n.push_back(p.frame);
    return n;
  }

  headless::Backend backend{headless::Options{}};
  App app{backend, DeviceProfile{}};
  FakeHost host{app};
  Rect* box = nullptr;
  std::vector<Ran> ran;
};

std::vector<int> range(int first, int last) {
  std::vector<int> n;
  for (int i = first; i <= last; ++i) n.push_back(i);
  return n;
}

TEST(LoopTest, FramesRunAtTheirOwnGameTimeHoweverTheHostSleeps) {
  struct Case {
    const char* how;
    std::function<double(double due, double now)> wake;
  };
  const Case cases[] = {
      {"exactly", [](double due, double) { return due; }},
      {"in whole ms, rounded up", [](double due, double) { return std::ceil(due); }},
      {"halfway there", [](double due, double now) { return now + (due - now) / 2 + 0.01; }},
      {"a little late", [](double due, double) { return due + 7; }},
      {"irregularly",
       [k = 0](double due, double now) mutable {
         ++k;
         return k % 3 == 0 ? now + 0.5 : due + (k % 5) * 9;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Rig rig;
    rig.host.wake = c.wake;
    rig.run({.maxFrames = 90});
    ASSERT_EQ(rig.frames(), range(1, 90));
    for (const auto& r : rig.ran) {
      EXPECT_EQ(r.gameMs, frameTime(r.frame)) << "frame " << r.frame;
      EXPECT_GE(r.realMs + timeTolerance, frameTime(r.frame)) << "frame " << r.frame << " ran early";
    }
  }
}

TEST(LoopTest, CatchesUpFiveFramesAfterAStallThenDropsTheLag) {
  Rig rig;
  rig.run({.maxFrames = 12}, [&](App& a) {
    if (a.frameNumber() == 3) rig.host.now += 10000;  // the machine went to sleep
  });
  ASSERT_EQ(rig.frames(), range(1, 12));
  for (int i = 4; i <= 8; ++i) EXPECT_EQ(rig.ran[i - 1].realMs, rig.ran[3].realMs) << "frame " << i;
  for (int i = 9; i <= 12; ++i) EXPECT_NEAR(rig.ran[i - 1].realMs - rig.ran[i - 2].realMs, 1000.0 / 30, 1e-6);
  for (const auto& r : rig.ran) EXPECT_EQ(r.gameMs, frameTime(r.frame));
}

TEST(LoopTest, SuspendedTimeIsDroppedNotCaughtUp) {
  Rig rig;
  const double hiddenAt = 500;
  const double shownAt = 60500;
  rig.host.onPoll = [&](Loop& loop) {
    const double now = rig.host.now;
    if (now < hiddenAt) loop.resume();  // never suspended: nothing to resume
    if (now >= hiddenAt && now < shownAt) {
      loop.suspend();  // said again at every poll
      loop.repaint();  // a hidden window is not painted, asked or not
    }
    if (now >= shownAt) loop.resume();
  };
  rig.run({.maxFrames = 30});
  ASSERT_EQ(rig.frames(), range(1, 30));
  EXPECT_EQ(rig.ran[13].realMs, frameTime(14));
  const double resumed = rig.ran[14].realMs;  // frame 15 was due as the window went
  EXPECT_GE(resumed, shownAt);
  EXPECT_LT(resumed, shownAt + 1000.0 / 30);
  for (int i = 15; i < 30; ++i) EXPECT_NEAR(rig.ran[i].realMs - rig.ran[i - 1].realMs, 1000.0 / 30, 1e-6);
  for (const auto& r : rig.ran) EXPECT_EQ(r.gameMs, frameTime(r.frame));
  for (const auto& p : rig.host.presented) EXPECT_FALSE(p.realMs > hiddenAt && p.realMs < resumed) << p.realMs;
}

// A hidden window holds the music for as long as it is hidden, and only music that was playing:
// a track the game had paused (under an advert) stays paused when the window comes back.
TEST(LoopTest, TheMusicPausesWhileSuspendedAndGoesOnAfter) {
  struct Case {
    const char* what;
    bool playing;
    bool pausedByTheGame;
    std::vector<std::string> deviceOps;  // on channel 1
    int musicChannel = 1;                // the game's
  };
  const Case cases[] = {
      {"playing", true, false, {"play", "pause", "resume"}},
      {"paused by the game", true, true, {"play", "pause"}},
      {"no music", false, false, {}},
      // A sound on a channel the game did not name for music is not the app's to hold.
      {"another channel is the music's", true, false, {"play"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    Audio& audio = rig.app.audio();
    audio.setMusicChannel(c.musicChannel);
    if (c.playing) {
      const SoundHandle track = audio.loadStream(std::string(QUILBO_ASSET_DIR) + "/sounds/music/sound-music-3a.wav");
      ASSERT_TRUE(track);
      audio.play(track, {.channel = 1, .loops = -1});
      if (c.pausedByTheGame) audio.pause(1);
    }
    bool pausedWhileHidden = true;
    rig.host.onPoll = [&](Loop& loop) {
      const double now = rig.host.now;
      if (now >= 500 && now < 2000) {
        loop.suspend();  // said again at every poll
        pausedWhileHidden = pausedWhileHidden && audio.isPaused(1) == (c.playing && c.musicChannel == 1);
      } else {
        loop.resume();
      }
    };
    rig.run({.maxFrames = 40});
    EXPECT_TRUE(pausedWhileHidden);
    EXPECT_EQ(audio.isPaused(1), c.pausedByTheGame);
    std::vector<std::string> ops;
    for (const AudioOp& op : rig.backend.recorder().ops())
      if (op.channel == 1) ops.push_back(op.op);
    EXPECT_EQ(ops, c.deviceOps);
  }
}

TEST(LoopTest, PresentsOnlyWhenThePictureChangedOrTheHostAsksForARepaint) {
  Rig rig;
  rig.host.onPoll = [&](Loop& loop) {
    if (rig.app.frameNumber() == 9) loop.repaint();  // exposed: the same picture, again
  };
  rig.run({.maxFrames = 12}, [&](App& a) {
    if (a.frameNumber() == 5) rig.box->x += 10;
    if (a.frameNumber() == 7) rig.box->x += 0;
  });
  // The first pass paints the window before any frame has run.
  EXPECT_EQ(rig.presentedFrames(), (std::vector<int>{0, 5, 10}));

  Rig headless;
  headless.host.box.reset();
  headless.run({.maxFrames = 12}, [&](App&) { headless.box->x += 1; });
  EXPECT_TRUE(headless.host.presented.empty());
}

TEST(LoopTest, InputQueuedBeforeAFrameIsDeliveredInIt) {
  Rig rig;
  rig.host.wake = [](double due, double now) { return now + (due - now) / 2 + 0.01; };  // often early
  std::map<std::string, int> expected;
  std::map<std::string, int> delivered;
  rig.host.onPoll = [&](Loop& loop) {
    const std::string name = "key" + std::to_string(expected.size());
    expected[name] = loop.app().frameNumber() + 1;
    loop.app().queue(KeyEvent{name, KeyPhase::down});
  };
  const Connection listening = rig.app.keys().listen([&](const KeyEvent& e) {
    delivered[e.keyName] = rig.app.frameNumber();
    return true;
  });
  rig.run({.maxFrames = 20});
  ASSERT_GT(expected.size(), 30u);  // polls without a frame due
  for (const auto& [name, frame] : expected) {
    if (frame > 20) continue;
    EXPECT_EQ(delivered[name], frame) << name;
  }
}

TEST(LoopTest, EndsWhenTheHostOrTheGameSaysSoOrAtTheLastFrame) {
  struct Case {
    const char* what;
    LoopOptions options;
    std::function<void(Rig&)> atFrame5;
    int last;
  };
  const Case cases[] = {
      {"the host stops", {.maxFrames = 20}, [](Rig& r) { r.host.stop = true; }, 5},
      {"the game asks to exit", {.maxFrames = 20}, [](Rig& r) { r.app.system().requestExit(); }, 5},
      {"the last frame", {.maxFrames = 5}, [](Rig&) {}, 5},
      {"an exit request the loop leaves to its caller",
       {.maxFrames = 10, .endsOnExitRequest = false},
       [](Rig& r) { r.app.system().requestExit(); },
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    // A stall after frame 3 makes frames 4 to 8 one catch-up: the end comes in its middle.
    rig.run(c.options, [&](App& a) {
      rig.box->x += 1;
      if (a.frameNumber() == 3) rig.host.now += 1000;
      if (a.frameNumber() == 5) c.atFrame5(rig);
    });
    EXPECT_EQ(rig.frames(), range(1, c.last));
    ASSERT_FALSE(rig.host.presented.empty());
    EXPECT_EQ(rig.host.presented.back().frame, c.last);  // what the last frame left is shown
  }

  Rig closed;
  closed.host.stop = true;
  closed.run({});
  EXPECT_TRUE(closed.ran.empty());
  EXPECT_TRUE(closed.host.presented.empty());
}

// A game that mostly waits: input now and then, timers, a tween, frame-counted calls. Sleeping
// through the quiet stretches must leave every frame and everything in it where it was.
struct QuietStory {
  struct Arrival {
    double realMs;
    const char* key;
  };
  std::vector<Arrival> arrivals{{1000, "a"}, {1010, "b"}, {frameTime(200), "a"}, {5000.5, "s"}};
  Rig rig;
  std::vector<std::string> log;
  std::size_t next = 0;
  Connection listening;

  void note(const std::string& what) {
    log.push_back(std::to_string(rig.app.frameNumber()) + " " + what + " x=" + std::to_string(rig.box->x));
  }

  std::vector<std::string> run(bool sleepsWhenQuiet) {
    App& app = rig.app;
    // A host wakes for input as it comes, and it is polled then.
    rig.host.wake = [this](double due, double now) {
      for (const Arrival& a : arrivals)
        if (a.realMs > now) return std::min(due, a.realMs);
      return due;
    };
    rig.host.onPoll = [this](Loop& loop) {
      for (; next < arrivals.size() && arrivals[next].realMs <= rig.host.now; ++next)
        loop.app().queue(KeyEvent{arrivals[next].key, KeyPhase::down});
    };
    app.timers().performDetached(2500, [this] {
      note("timer");
      rig.app.tweens().toDetached(
          *rig.box, {.x = 200, .time = 300, .onComplete = [this](DisplayObject&) { note("tween done"); }});
    });
    listening = app.keys().listen([this](const KeyEvent& e) {
      note(std::string("key ") + e.keyName);
      if (e.keyName == "a") rig.app.timers().performDetached(400, [this] { note("after a"); });
      if (e.keyName == "b") rig.app.frameCalls().after(0.5, [this] { note("after b"); });
      if (e.keyName == "s")
        rig.app.timers().performDetached(
            700, [this] { note("repeat"); }, 3);
      return true;
    });
    rig.run({.maxFrames = 330, .sleepsWhenQuiet = sleepsWhenQuiet});
    EXPECT_EQ(rig.frames(), range(1, 330));
    for (const auto& r : rig.ran) EXPECT_EQ(r.gameMs, frameTime(r.frame)) << "frame " << r.frame;
    return log;
  }
};

TEST(LoopTest, SleepingWhileQuietRunsTheSameFramesWithTheSameEvents) {
  QuietStory awake;
  QuietStory sleeping;
  const std::vector<std::string> expected = awake.run(false);
  EXPECT_EQ(sleeping.run(true), expected);
  ASSERT_EQ(expected.size(), 12u);  // the story happened
  EXPECT_EQ(expected[0], "30 key a x=0.000000");
  // Busy stretches wake every frame; the rest wake only for input and due times.
  EXPECT_LT(sleeping.rig.host.sleeps, awake.rig.host.sleeps / 3);
  EXPECT_EQ(sleeping.rig.presentedFrames(), awake.rig.presentedFrames());
}

TEST(LoopTest, WithNothingEverDueItSleepsLongAndStillRunsEveryFrame) {
  Rig rig;
  rig.run({.maxFrames = 3000, .sleepsWhenQuiet = true});
  EXPECT_EQ(rig.frames(), range(1, 3000));
  EXPECT_LE(rig.host.sleeps, 3);
}

}  // namespace
}  // namespace platform
