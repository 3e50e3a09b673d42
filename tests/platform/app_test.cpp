/*
 * Runs the engine headless and pins down the order of things within a frame: queued input, timers,
 * tweens, frame calls, frame listeners, and last the destruction of removed objects. Tests queue
 * keys and touches on the runner, step frames or run until a condition holds, and compare what the
 * handlers noted. Handlers remove objects, raise modal layers and change scenes from inside a
 * frame, and the tests check what that does to touches, timers and tweens still under way. Tests
 * that go through a table of cases build a new runner for each, so no exit request, alert or held
 * finger carries over.
 */
#include "platform/app.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/fixture.hpp"
#include "platform/scenes.hpp"

namespace platform {
namespace {

using test::EngineTest;

// Tells when it is really destroyed, not just removed.
class Probe : public Rect {
 public:
  // The flag is held by reference and written by the destructor, so it must outlive the stage that
  // owns the probe.
  explicit Probe(bool& destroyed) : Rect(100, 100), destroyed_(destroyed) {}
  ~Probe() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

// A game on a plane of its own size: the screen edges and the advert panel follow it, not the
// engine's default.
TEST(AppTest, TheGamesContentPlaneReachesEverythingThatLaysOut) {
  // The width decides the scale: 1600 / 800 is 2, less than 1600 / 500. The screen is then 800 by
  // 800 in content units, and the 300 units beyond the plane's height are split evenly, giving
  // -150 above and 650 below.
  DeviceProfile profile;
  profile.screenWidth = 1600;
  profile.screenHeight = 1600;
  profile.content = {800, 500};
  headless::Runner runner(profile);
  App& app = runner.app();
  const ScreenEdges edges = app.device().edges();
  EXPECT_DOUBLE_EQ(edges.left, 0);
  EXPECT_DOUBLE_EQ(edges.right, 800);
  EXPECT_DOUBLE_EQ(edges.top, -150);
  EXPECT_DOUBLE_EQ(edges.bottom, 650);

  app.ads().setMode(AdMode::manual);
  app.ads().init(
      [&app](const AdEvent& e) {
        if (e.phase == AdPhase::loaded) app.ads().show("interstitial");
      },
      {std::string(86, 'k'), false});
  // The listener above only shows, so the flag is set here; it has to be there by the time the
  // advert has loaded.
  app.ads().setAgeRestricted(true);
  app.ads().load("interstitial");
  // The bound of 100 frames leaves room for the 30 of the load delay, and turns an advert that
  // never comes into a failure.
  ASSERT_TRUE(runner.runUntil([&app] { return app.ads().shown(); }, 100));
  const Bounds close = app.ads().closeButtonBounds();
  EXPECT_LE(close.xMax, 800);
  EXPECT_GT(close.xMin, defaultContentSize.width) << "in the corner of the game's plane";
}

TEST_F(EngineTest, OneIterationRunsInputTimersThenThePerFramePhase) {
  std::vector<std::string> order;
  auto& target = app.stage().add<Rect>(100, 100);
  target.x = 300;
  target.y = 512;
  target.touchHandler = [&](TouchEvent&) {
    order.emplace_back("touch");
    return true;
  };
  const Connection key = app.keys().listen([&](const KeyEvent&) {
    order.emplace_back("key");
    return true;
  });
  // A delay of exactly one frame, so the timer is due in the very first step along with everything
  // else; the frame call further down waits the same time, given in seconds.
  app.timers().performDetached(1000.0 / 30, [&] { order.emplace_back("timer"); });
  // With a time of 0 the tween completes in the first frame it is run, which puts its callback on
  // the list in the tweens' turn.
  app.tweens().toDetached(
      target, {.alpha = 0.5, .time = 0, .onComplete = [&](DisplayObject&) { order.emplace_back("tween"); }});
  app.frameCalls().after(1.0 / 30, [&] { order.emplace_back("frame call"); });
  const Connection frame =
      app.frameListeners().add([&](double t) { order.push_back("frame listener " + std::to_string(t == app.now())); });
  runner.key("volumedown", KeyPhase::down);
  runner.touch(TouchPhase::began, 300, 512);
  runner.step();
  EXPECT_EQ(order, (std::vector<std::string>{"key", "touch", "timer", "tween", "frame call", "frame listener 1"}));
}

TEST_F(EngineTest, ATimerArmedByATouchCountsFromThatFrame) {
  auto& target = app.stage().add<Rect>(100, 100);
  target.x = 300;
  target.y = 512;
  int firedOn = 0;
  target.touchHandler = [&](TouchEvent& e) {
    if (e.phase == TouchPhase::began) app.timers().performDetached(500, [&] { firedOn = app.frameNumber(); });
    return true;
  };
  // The touch is queued after frame 2 and handled in frame 3, so 500 ms, or 15 frames, end in
  // frame 18. Counted from the moment of queueing it would be 17.
  runner.step(2);
  runner.touch(TouchPhase::began, 300, 512);
  runner.step(30);
  EXPECT_EQ(firedOn, 18);
}

TEST_F(EngineTest, InputQueuedDuringAFrameWaitsForTheNext) {
  std::vector<int> frames;
  const Connection key = app.keys().listen([&](const KeyEvent& e) {
    frames.push_back(app.frameNumber());
    // Only the press queues another key; answering the release as well would queue one in each
    // frame without end.
    if (e.phase == KeyPhase::down) runner.key("volumeup", KeyPhase::up);
    return true;
  });
  runner.key("volumeup", KeyPhase::down);
  runner.step(3);
  EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

TEST_F(EngineTest, RemovedObjectsAreDestroyedAtTheEndOfTheFrame) {
  bool destroyed = false;
  auto& probe = app.stage().add<Probe>(destroyed);
  probe.x = 300;
  probe.y = 512;
  // Starts as true so that the test also fails if the frame listener never runs.
  bool destroyedDuringFrame = true;
  Connection frame;
  probe.touchHandler = [&](TouchEvent& e) {
    // Takes the probe off the stage while its own handler is running; the object has to live on,
    // since the handler stored in it has not returned yet.
    e.target->removeSelf();
    app.collect();  // a handler on a removed object may ask for a collection
    // Added during input, and still called in this same frame because listeners run after input.
    // It looks at the flag before the frame's end, when the probe must still exist.
    frame = app.frameListeners().add([&](double) { destroyedDuringFrame = destroyed; });
    return true;
  };
  runner.touch(TouchPhase::began, 300, 512);
  runner.step();
  EXPECT_FALSE(destroyedDuringFrame);
  EXPECT_TRUE(destroyed);
}

TEST_F(EngineTest, CollectOutsideAFrameFreesRemovedObjectsAtOnce) {
  bool destroyed = false;
  // Removing only takes the object off the stage; outside a frame nothing destroys it until
  // collect is called.
  app.stage().add<Probe>(destroyed).removeSelf();
  EXPECT_FALSE(destroyed);
  app.collect();
  EXPECT_TRUE(destroyed);
}

TEST_F(EngineTest, ATimerOrTweenOutlivingItsObjectFindsItGone) {
  bool destroyed = false;
  // A reference that can be asked whether its object is still there, unlike a plain pointer. The
  // timers below copy it, so each carries its own.
  Ref<Probe> probe(&app.stage().add<Probe>(destroyed));
  bool sawItGone = false;
  int completions = 0;
  // Would complete at 1000 ms, but its target goes at 100 ms; the run of 2000 ms leaves ample time
  // for a wrong completion.
  app.tweens().toDetached(*probe, {.x = 100, .time = 1000, .onComplete = [&](DisplayObject&) { ++completions; }});
  // Runs 400 ms after the removal, so it must find the probe off the stage, and the test of the
  // reference keeps it from writing to an object that is gone.
  app.timers().performDetached(500, [&, probe] {
    sawItGone = !probe.onStage();
    if (probe) probe->x = -1;
  });
  app.timers().performDetached(100, [&, probe] { probe->removeSelf(); });
  runner.runFor(2000);
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(sawItGone);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(app.tweens().runningCount(), 0U);
}

TEST_F(EngineTest, ListenersRemovingObjectsAndEachOtherDuringAFrameAreSafe) {
  auto& group = app.stage().add<Group>();
  // Five tweens on children of the group, all still running when the group is removed beneath
  // them.
  for (int i = 0; i < 5; ++i) app.tweens().toDetached(group.add<Rect>(1, 1), {.x = 10, .time = 1000});
  Connection first;
  first = app.frameListeners().add([&](double) {
    group.removeSelf();
    // The listener cuts its own connection while it is being called, so the list of listeners
    // changes during the walk over it.
    first.disconnect();
  });
  // Runs after the first listener in the same frame, so the tweens it cancels belong to objects
  // already removed.
  const Connection second = app.frameListeners().add([&](double) { app.tweens().cancelAll(); });
  runner.step(3);
  EXPECT_EQ(app.tweens().runningCount(), 0U);
}

TEST_F(EngineTest, TheBackKeyLeavesUnlessHandledAndClosesAnAlertFirst) {
  // One row for each mix of alert, listener and key; the last three fields are what is expected
  // after a single frame.
  struct Case {
    const char* what;
    bool alert;
    bool handled;
    std::string key;
    KeyPhase phase;
    bool listenerCalled;
    bool exits;
    bool alertAfter;
  };
  const Case cases[] = {
      {"unhandled back leaves", false, false, "back", KeyPhase::down, true, true, false},
      {"handled back stays", false, true, "back", KeyPhase::down, true, false, false},
      {"back up does nothing", false, false, "back", KeyPhase::up, true, false, false},
      {"other keys never leave", false, false, "volumeup", KeyPhase::down, true, false, false},
      {"back closes the alert and nothing else", true, false, "back", KeyPhase::down, false, false, false},
      {"back up while the alert is up is swallowed", true, false, "back", KeyPhase::up, false, false, true},
      {"other keys still reach listeners", true, true, "volumeup", KeyPhase::down, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    headless::Runner r;
    r.app().console().setQuiet(true);
    bool listenerCalled = false;
    const Connection key = r.app().keys().listen([&](const KeyEvent&) {
      listenerCalled = true;
      // What the listener returns decides whether back leaves: true means the key was dealt with.
      return c.handled;
    });
    int buttonReported = 0;
    if (c.alert)
      r.app().system().showAlert("Quit?", "Leave the game?", {"Yes", "No"}, [&](int i) { buttonReported = i; });
    r.key(c.key, c.phase);
    r.step();
    EXPECT_EQ(listenerCalled, c.listenerCalled);
    EXPECT_EQ(r.app().exitRequested(), c.exits);
    EXPECT_EQ(r.app().system().alertShown(), c.alertAfter);
    // Buttons count from 1, as the next test shows with 2 for the second one, so 0 means that no
    // button was reported when back closed the alert.
    EXPECT_EQ(buttonReported, 0);
  }
}

TEST_F(EngineTest, TheAlertTakesEveryTouchWhileTheLoopGoesOn) {
  // As large as the content plane, so touches that get past the alert are bound to land on it.
  auto& button = app.stage().add<Rect>(600, 1024);
  button.x = 300;
  button.y = 512;
  std::vector<std::string> phases;
  button.touchHandler = [&](TouchEvent& e) {
    phases.emplace_back(toString(e.phase));
    // Captured, so the finger's later moves and its lift would come here wherever it goes, unless
    // the alert takes it away.
    if (e.phase == TouchPhase::began) app.touch().capture(e.target, e.id);
    return true;
  };
  int pressed = 0;
  int fired = 0;
  app.timers().performDetached(100, [&] { ++fired; });
  app.tweens().toDetached(button, {.alpha = 0, .time = 100});
  runner.touch(TouchPhase::began, 300, 512);  // held on the game when the alert comes up
  runner.step();
  app.system().showAlert("Quit?", "", {"NO", "YES"}, [&](int i) { pressed = i; });
  const Group& panel = *app.system().alertPanel();
  Bounds yes;
  // Found by name, so the test does not depend on where the box places its buttons.
  for (const auto& child : panel.children())
    if (child->name == "alertButton:YES") yes = child->contentBounds();
  const double x = (yes.xMin + yes.xMax) / 2;
  const double y = (yes.yMin + yes.yMax) / 2;
  runner.touch(TouchPhase::moved, x, y);
  runner.touch(TouchPhase::ended, x, y);  // lifted over "YES": presses nothing
  runner.tap(300, 100, 2);                // a new touch beside the box reaches nothing beneath
  // The timer and the tween of 100 ms need 3 frames; with the one before, 6 have run, so both must
  // be finished although the alert is up.
  runner.step(5);
  // The held touch ends in a cancel and not in a lift, and nothing of the second finger's tap
  // arrives.
  EXPECT_EQ(phases, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_TRUE(app.system().alertShown());
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(button.alpha, 0);
  runner.tap(x, y);
  runner.step();
  // A fresh press and lift on the button does count; YES is the second of the two, hence 2.
  EXPECT_EQ(pressed, 2);
}

// Whatever part of a frame brings a modal layer up, a touch held still beneath it is taken
// before that frame ends, not when the finger next moves.
TEST_F(EngineTest, AHeldTouchIsTakenInTheFrameAModalLayerComesUp) {
  for (const char* phase : {"input", "timer", "frame listener"}) {
    headless::Runner r{DeviceProfile{}, headless::Options{QUILBO_ASSET_DIR}};
    App& a = r.app();
    a.console().setQuiet(true);
    auto& button = a.stage().add<Rect>(100, 100);
    button.x = 300;
    button.y = 512;
    std::vector<std::string> heard;
    button.touchHandler = [&](TouchEvent& e) {
      heard.push_back(std::string(toString(e.phase)) + " " + std::to_string(a.frameNumber()));
      if (e.phase == TouchPhase::began) a.touch().capture(e.target, e.id);
      return true;
    };
    r.touch(TouchPhase::began, 300, 512);
    r.step();
    auto raise = [&a] { a.stage().add<Group>().modal = true; };
    const std::string when = phase;
    // Listens in all three rounds, but only the "input" round sends a key, so the layer comes up
    // once in each.
    const Connection key = a.keys().listen([&](const KeyEvent&) {
      raise();
      return true;
    });
    // Declared outside the branch, so that the listener can name it to cut its own connection and
    // it is still there when the next step runs.
    Connection frames;
    if (when == "input") r.key("menu", KeyPhase::down);
    // Armed after frame 1 with a delay of one frame, so it goes off in frame 2, where the cancel
    // is expected.
    if (when == "timer") a.timers().performDetached(1000.0 / 30, raise);
    if (when == "frame listener") {
      frames = a.frameListeners().add([&](double) {
        raise();
        frames.disconnect();
      });
    }
    r.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"began 1", "cancelled 2"})) << phase;
    r.touch(TouchPhase::ended, 300, 512);
    r.step();
    // Still two entries: a lift after the cancel is not reported to the object that lost the
    // touch.
    EXPECT_EQ(heard.size(), 2u) << phase;
  }
}

// Two fingers lifted in one frame: the first one's go-to stands, the second's overlay does not
// come up over the scene being entered.
TEST_F(EngineTest, TheFirstTouchToStartAGotoWinsItsFrame) {
  struct Plain : Scene {};
  app.scenes().add("menu", [] { return std::make_unique<Plain>(); });
  app.scenes().add("board", [] { return std::make_unique<Plain>(); });
  app.scenes().add("title", [] { return std::make_unique<Plain>(); });
  app.scenes().gotoScene("title");
  app.scenes().showOverlay("menu");
  auto button = [&](double x, std::function<void()> onRelease) {
    // Placed in the overlay's own view, so both buttons belong to the screen that the two fingers
    // are changing.
    auto& r = app.scenes().find("menu")->view().add<Rect>(100, 100);
    r.x = x;
    r.y = 512;
    r.touchHandler = [&r, this, onRelease = std::move(onRelease)](TouchEvent& e) {
      // Captured, so the lift comes back to the button that was pressed and each finger starts its
      // own change.
      if (e.phase == TouchPhase::began) app.touch().capture(&r, e.id);
      if (e.phase == TouchPhase::ended) onRelease();
      return true;
    };
  };
  button(100, [this] { app.scenes().gotoScene("board", Effect::slideLeft, 400); });
  button(400, [this] {
    app.scenes().hideOverlay(Effect::slideRight, 400);
    app.scenes().showOverlay("menu", Effect::fromLeft, 400);
  });
  runner.touch(TouchPhase::began, 100, 512, 1);
  runner.touch(TouchPhase::began, 400, 512, 2);
  runner.step();
  // Both lifts wait for the same frame, the first finger's ahead of the other's, so the go-to has
  // already begun when the second button asks for its overlay.
  runner.touch(TouchPhase::ended, 100, 512, 1);
  runner.touch(TouchPhase::ended, 400, 512, 2);
  runner.step();
  runner.runUntil([this] { return !app.scenes().transitioning(); });
  EXPECT_EQ(app.scenes().currentScene(), "board");
  // Empty although "menu" was up at the start and was asked for again: the go-to takes it away and
  // the later request is dropped.
  EXPECT_EQ(app.scenes().currentOverlay(), "");
}

// A finger held on a scene while the scene manager changes the screen: the lift over what is shown
// afterwards, at the very same point, acts on nothing. A finger swallowed by a scene effect is
// forgotten by it too, so nothing holds touches back once the effects are over.
TEST_F(EngineTest, ATouchActsOnlyOnTheSceneItBeganOn) {
  struct Plain : Scene {};
  struct Case {
    const char* change;
    bool acts;
  };
  for (const Case& c : {Case{"nothing", true}, Case{"go-to", false}, Case{"overlay shown", false},
                        Case{"overlay hidden", false}, Case{"begun during an effect, then an overlay", false}}) {
    const std::string change = c.change;
    headless::Runner r{DeviceProfile{}, headless::Options{QUILBO_ASSET_DIR}};
    App& a = r.app();
    a.console().setQuiet(true);
    std::vector<std::string> log;
    // Puts a target at the same point in whichever scene is given, so the lift has something to
    // hit after the change. It does not capture the touch, and it logs lifts only.
    auto lifted = [&](Scene& scene, const std::string& name) {
      auto& target = scene.view().add<Rect>(200, 200);
      target.x = 300;
      target.y = 512;
      target.touchHandler = [&log, name](TouchEvent& e) {
        if (e.phase == TouchPhase::ended) log.push_back(name);
        return true;
      };
    };
    a.scenes().add("first", [] { return std::make_unique<Plain>(); });
    a.scenes().add("second", [] { return std::make_unique<Plain>(); });
    a.scenes().add("over", [] { return std::make_unique<Plain>(); });
    a.scenes().gotoScene("first");
    lifted(*a.scenes().find("first"), "first");
    // Here the overlay must be up before the finger comes down, so that the touch begins on it and
    // would be lifted over "first".
    if (change == "overlay hidden") {
      a.scenes().showOverlay("over");
      lifted(*a.scenes().find("over"), "over");
    }
    // The effect starts before the touch is queued, so the finger comes down while touches are
    // being held back.
    if (change == "begun during an effect, then an overlay") a.scenes().gotoScene("second", Effect::crossFade, 300);
    r.touch(TouchPhase::began, 300, 512, 1);
    r.step();
    if (change == "go-to") a.scenes().gotoScene("second", Effect::slideLeft, 300);
    if (change == "overlay shown" || change == "begun during an effect, then an overlay")
      a.scenes().showOverlay("over", Effect::fromTop, 300);
    if (change == "overlay hidden") a.scenes().hideOverlay(Effect::slideRight, 300);
    // Targets go in after the change, once the scenes it brought in exist; find may give null for
    // a scene that this case never enters.
    if (Scene* second = a.scenes().find("second")) lifted(*second, "second");
    if (Scene* over = a.scenes().find("over"); over && change != "overlay hidden") lifted(*over, "over");
    ASSERT_TRUE(r.runUntil([&] { return !a.scenes().transitioning(); })) << c.change;
    r.step();
    // The finger is still down here, so this shows that a swallowed touch does not keep the block
    // in place once the effects are over.
    EXPECT_FALSE(a.scenes().blockingTouches()) << c.change;
    r.touch(TouchPhase::ended, 300, 512, 1);
    r.step();
    EXPECT_EQ(log, c.acts ? std::vector<std::string>{"first"} : std::vector<std::string>{}) << c.change;
  }
}

TEST_F(EngineTest, TheFacilitiesMeetTheBackendsPieces) {
  // Addresses are compared, so the stage has to use the backend's very own measurer and not an
  // equal one.
  EXPECT_EQ(&app.stage().textMeasurer(), &runner.backend().textMeasurer());
  const SoundHandle sound = app.audio().loadSound("sounds/animals/2.wav");
  EXPECT_TRUE(sound);
  // Stops the test here if nothing was recorded, since back() on an empty list is undefined.
  ASSERT_FALSE(runner.backend().recorder().ops().empty());
  EXPECT_EQ(runner.backend().recorder().ops().back().file, "sounds/animals/2.wav");
  EXPECT_EQ(app.device().platformName(), "desktop");
}

}  // namespace
}  // namespace platform
