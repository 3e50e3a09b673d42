/*
 * Drives a SceneManager on a hand-set clock and checks which notifications its scenes get, where
 * their views stand, which touches reach them and which ops an observer sees. The fixture
 * registers probe scenes that write each notification to a shared log and can run a hook there, so
 * a test can make requests from inside a transition. A test typically makes a request, advances
 * frames with step() or settle(), then compares take() with the expected order. Frames last a
 * thirtieth of a second, so 500 ms is 15 frames and 600 ms is 18, and the step counts below rest
 * on that.
 */
#include "platform/scenes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/touch.hpp"
#include "platform/tweens.hpp"

namespace platform {
namespace {

using Log = std::vector<std::string>;

// A visible area wider and taller than the content, so the edges differ from 600 by 1024.
constexpr ScreenEdges edges{-50, 650, -38, 1062};
// Width between the side edges: 650 - (-50) = 700. A view moved by this much has just left the
// visible area.
constexpr double W = 700;
// Height between the top and bottom edges: 1062 - (-38) = 1100.
constexpr double H = 1100;
// An effect of 500 ms asked for here therefore ends at frame 45, which is 1500 ms.
constexpr int startFrame = 30;  // requests are made at 1000 ms

// The part of a view that effects change. At rest it is {0, 0, 1}: in place and fully opaque.
struct Pose {
  double x;
  double y;
  double alpha;
};

// Probe keeps a reference to the fixture and the fixture makes Probes, so Probe's bodies that
// reach into the fixture are defined after both classes.
class Scenes;

// Writes "<name>.<notification>" for each notification and runs a hook if the test set one.
class Probe : public Scene {
 public:
  Probe(Scenes& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
  // Counts the deletion of the object, which is a different moment from the destroy()
  // notification: a removed scene may still be running a handler.
  ~Probe() override;
  void create(const SceneParams& params) override;
  void willEnter() override { run("willEnter"); }
  void didEnter() override { run("didEnter"); }
  void willExit() override { run("willExit"); }
  void didExit() override { run("didExit"); }
  void destroy() override { run("destroy"); }

 private:
  // Common path of all notifications: log first, then the hook.
  void run(const std::string& what);
  Scenes& owner_;
  std::string name_;
};

// Fixture and owner of everything a Probe writes to. Members are destroyed in reverse order, so
// what scenes touch while they are deleted has to stand above the manager.
class Scenes : public ::testing::Test {
 protected:
  // Declared before the manager: the scenes write here until they are deleted.
  Log log;
  // Collects from construction on; tests that care about a later part clear it first.
  std::vector<SceneOp> ops;
  // An entry stays after it has run, so a hook fires again each time its scene gets that
  // notification.
  std::map<std::string, std::function<void()>> hooks;  // by "<name>.<notification>"
  // Parameters of the latest create() for each name; a scene that is entered again without being
  // created leaves its entry as it was.
  std::map<std::string, SceneParams> created;
  std::map<std::string, int> touches;
  // Probe objects deleted so far, raised by the destructor and not by destroy().
  int deleted = 0;
  int frame = startFrame;
  Clock clock;
  Stage stage;
  Tweens tweens{clock};
  TouchDispatcher touch{stage};
  SceneManager scenes{stage, clock, edges};
  // Uses both scenes and ops, so it has to be declared below them.
  Connection observing = scenes.observe([this](const SceneOp& op) { ops.push_back(op); });

  Scenes() {
    // This only hands over factories: no Probe exists until a request needs it. The lambda copies
    // the pointer to a string literal, which stays valid after the loop.
    for (const char* name : {"A", "B", "C", "O", "P", "S", "T", "M"}) {
      scenes.add(name, [this, name] { return std::make_unique<Probe>(*this, name); });
    }
    // Set before any request, so that effects count from 1000 ms and not from the clock's initial
    // time.
    clock.set(frame, frameTime(frame));
  }

  // Runs n frames as the loop does: tweens, then scene effects.
  void step(int n = 1) {
    // The clock moves before anything is stepped, so a request made between two calls starts at
    // the time of the frame last run.
    for (int i = 0; i < n; ++i) {
      ++frame;
      clock.set(frame, frameTime(frame));
      tweens.step();
      scenes.step();
    }
  }
  void settle() {
    // The bound of 300 frames, ten seconds, keeps an effect that fails to end from hanging the
    // test. The expectations that follow then report it.
    for (int i = 0; i < 300 && scenes.transitioning(); ++i) step();
  }
  Log take() {
    Log out;
    // Swapping leaves the log empty, so each expectation covers just what came since the previous
    // take().
    out.swap(log);
    return out;
  }
  // The scene must exist at the moment of the call: find() gives null before creation and after
  // destruction, and this does not check.
  Group& view(const std::string& name) { return scenes.find(name)->view(); }
  static Pose pose(const Group& g) { return {g.x, g.y, g.alpha}; }
  void expectPose(const std::string& name, Pose want, const char* when) {
    // Adds the scene and the moment to a failure message, which would otherwise point at the same
    // three lines for every caller.
    SCOPED_TRACE(std::string(name) + " " + when);
    const Group& g = view(name);
    // A tolerance is needed because positions partway through an effect are fractions such as 700
    // * 17 / 18.
    EXPECT_NEAR(g.x, want.x, 1e-9);
    EXPECT_NEAR(g.y, want.y, 1e-9);
    EXPECT_NEAR(g.alpha, want.alpha, 1e-9);
  }
  // A full-screen rect in a scene's view that counts the touches it gets.
  int& touchCounter(const std::string& name) {
    Rect& r = view(name).add<Rect>(10000, 10000);
    // A reference into a std::map stays valid while other entries are added, so the handler and
    // the caller can both keep it.
    int& count = touches[name];
    r.touchHandler = [&count](TouchEvent&) {
      ++count;
      // Reports the touch as handled. Each event counts, so one tap() adds 2, for began and ended.
      return true;
    };
    return count;
  }
  void tap(double x, double y) {
    // Both events carry touch id 1 and the same time, with no frame between them.
    touch.dispatch(TouchPhase::began, 1, x, y, clock.now());
    touch.dispatch(TouchPhase::ended, 1, x, y, clock.now());
  }

  // The log and the tables are protected, and Probe does not derive from the fixture.
  friend class Probe;
};

Probe::~Probe() { ++owner_.deleted; }

void Probe::create(const SceneParams& params) {
  // Stored before run(), so a hook on create already finds the new parameters.
  owner_.created[name_] = params;
  run("create");
}

void Probe::run(const std::string& what) {
  // Logged before the hook runs, so whatever the hook sets off stands after its cause in the log.
  owner_.log.push_back(name_ + "." + what);
  auto it = owner_.hooks.find(name_ + "." + what);
  if (it != owner_.hooks.end()) {
    auto hook = it->second;  // a hook may replace the table entry
    hook();
  }
}

// --- the order of notifications, effect by effect ---

struct OrderCase {
  Effect effect;
  bool withOverlay;
};

// One go-to from A to B for each effect, with or without an overlay lying on A.
class GotoOrder : public Scenes, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(GotoOrder, NotificationsComeAtTheMomentsOfTheEffect) {
  const auto [effect, withOverlay] = GetParam();
  // With no effect given, the whole entry happens inside the call, so A is fully entered before
  // the go-to under test.
  scenes.gotoScene("A");
  if (withOverlay) scenes.showOverlay("O");
  EXPECT_EQ(take(), withOverlay
                        ? (Log{"A.create", "A.willEnter", "A.didEnter", "O.create", "O.willEnter", "O.didEnter"})
                        : (Log{"A.create", "A.willEnter", "A.didEnter"}));

  scenes.gotoScene("B", effect, 500, {{"board", 12}});
  // What the request itself sends: the new scene is created before the old one hears that it
  // leaves, and the overlay leaves after the scene it lies on.
  Log before = {"B.create", "A.willExit"};
  if (withOverlay) before.push_back("O.willExit");
  before.push_back("B.willEnter");
  // What the end of the effect sends. The scene left behind gets no destroy, since it is kept,
  // while its overlay is destroyed.
  Log after = {"A.didExit"};
  if (withOverlay) after.insert(after.end(), {"O.didExit", "O.destroy"});
  after.push_back("B.didEnter");

  if (effect == Effect::none) {
    // No effect: everything happens inside the request.
    before.insert(before.end(), after.begin(), after.end());
    EXPECT_EQ(take(), before);
  } else {
    EXPECT_EQ(take(), before);
    EXPECT_TRUE(scenes.transitioning());
    // Frame 44 is the last one before the 500 ms are over.
    step(14);  // 1466.7 ms: not yet
    EXPECT_EQ(take(), Log{});
    step();  // 1500 ms: the first frame that reaches start + 500
    EXPECT_EQ(take(), after);
  }
  EXPECT_FALSE(scenes.transitioning());
  EXPECT_EQ(created["B"], (SceneParams{{"board", 12}}));
  EXPECT_EQ(scenes.currentScene(), "B");
  EXPECT_EQ(scenes.currentOverlay(), "");
  EXPECT_EQ(scenes.find("O"), nullptr);
  // A is kept, hidden, back in its place; B is shown in its place.
  ASSERT_NE(scenes.find("A"), nullptr);
  EXPECT_FALSE(view("A").visible);
  expectPose("A", {0, 0, 1}, "left behind");
  EXPECT_TRUE(view("B").visible);
  expectPose("B", {0, 0, 1}, "entered");
  // One more second of frames, to show that nothing is sent late or twice.
  step(30);
  EXPECT_EQ(take(), Log{});
}

INSTANTIATE_TEST_SUITE_P(Effects, GotoOrder,
                         ::testing::Values(OrderCase{Effect::none, false}, OrderCase{Effect::crossFade, false},
                                           OrderCase{Effect::slideLeft, false}, OrderCase{Effect::slideRight, false},
                                           OrderCase{Effect::fromLeft, false}, OrderCase{Effect::fromTop, false},
                                           OrderCase{Effect::none, true}, OrderCase{Effect::crossFade, true},
                                           OrderCase{Effect::slideLeft, true}, OrderCase{Effect::slideRight, true},
                                           OrderCase{Effect::fromTop, true}));

TEST_F(Scenes, OverlayShowAndHideOrders) {
  scenes.gotoScene("A");
  take();
  scenes.showOverlay("O", Effect::fromLeft, 500);
  EXPECT_EQ(take(), (Log{"O.create", "O.willEnter"}));
  step(14);
  EXPECT_EQ(take(), Log{});
  step();
  EXPECT_EQ(take(), Log{"O.didEnter"});

  scenes.hideOverlay(Effect::slideRight, 500);
  EXPECT_EQ(take(), Log{"O.willExit"});
  EXPECT_EQ(scenes.currentOverlay(), "");
  step(14);
  EXPECT_EQ(take(), Log{});
  // Taken before the step that destroys the overlay, since view("O") would then dereference null.
  // The Ref can still be asked afterwards.
  Ref<Group> overlayView(&view("O"));
  step();
  EXPECT_EQ(take(), (Log{"O.didExit", "O.destroy"}));
  EXPECT_FALSE(overlayView.onStage());
  EXPECT_EQ(scenes.find("O"), nullptr);

  // Shown again, it is a fresh creation; hidden with no effect, it goes inside the call.
  scenes.showOverlay("O");
  scenes.hideOverlay();
  EXPECT_EQ(take(), (Log{"O.create", "O.willEnter", "O.didEnter", "O.willExit", "O.didExit", "O.destroy"}));
  // The scene below heard nothing of it.
  EXPECT_TRUE(view("A").visible);
}

// --- where the views are, at the start, the middle and the end of each effect ---

struct PoseCase {
  // Expected poses for one effect. The other two ends are the same for all effects: the leaving
  // view starts, and the entering view ends, at {0, 0, 1}.
  Effect effect;
  Pose enterStart;  // the entering view right after the request
  Pose leaveEnd;    // where the view left behind is heading
};

class GotoPoses : public Scenes, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(GotoPoses, ViewsMoveBeyondTheScreenEdges) {
  const PoseCase c = GetParam();
  scenes.gotoScene("A");
  scenes.showOverlay("O");
  scenes.gotoScene("B", c.effect, 600);  // 18 frames; frame 9 is the middle
  expectPose("B", c.enterStart, "start");
  expectPose("A", {0, 0, 1}, "start");
  step(9);
  // Effects move linearly, so at frame 9 of 18 a view is at the average of its two ends: from x =
  // 700 to 0 it stands at 350.
  auto mid = [](Pose a, Pose b) { return Pose{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.alpha + b.alpha) / 2}; };
  expectPose("B", mid(c.enterStart, {0, 0, 1}), "middle");
  expectPose("A", mid({0, 0, 1}, c.leaveEnd), "middle");
  // The overlay goes the way of the scene it lies on.
  expectPose("O", mid({0, 0, 1}, c.leaveEnd), "middle");
  // Frame 17 of 18: the view left behind has to stay visible until the effect is over.
  step(8);
  EXPECT_TRUE(view("A").visible);
  step();
  expectPose("B", {0, 0, 1}, "end");
  EXPECT_FALSE(view("A").visible);
  // After slideLeft, for example, A went towards x = -700 but is put back at 0 once hidden, so a
  // later entry does not start from off screen.
  expectPose("A", {0, 0, 1}, "end, kept in its place");
}

// The slides push both scenes the same way: with slideLeft B comes from 700 while A goes to -700.
// With fromLeft and fromTop the new scene moves over one that stands still, and crossFade changes
// alpha alone.
INSTANTIATE_TEST_SUITE_P(Effects, GotoPoses,
                         ::testing::Values(PoseCase{Effect::crossFade, {0, 0, 0}, {0, 0, 0}},
                                           PoseCase{Effect::slideLeft, {W, 0, 1}, {-W, 0, 1}},
                                           PoseCase{Effect::slideRight, {-W, 0, 1}, {W, 0, 1}},
                                           PoseCase{Effect::fromLeft, {-W, 0, 1}, {0, 0, 1}},
                                           PoseCase{Effect::fromTop, {0, -H, 1}, {0, 0, 1}}));

// Where an overlay starts when shown and where it heads when hidden with the same effect.
struct OverlayPoseCase {
  Effect effect;
  Pose showStart;
  Pose hideEnd;
};

class OverlayPoses : public Scenes, public ::testing::WithParamInterface<OverlayPoseCase> {};

TEST_P(OverlayPoses, OverlaysEnterAndLeaveWhileTheSceneBelowStaysStill) {
  const OverlayPoseCase c = GetParam();
  scenes.gotoScene("A");
  scenes.showOverlay("O", c.effect, 600);
  expectPose("O", c.showStart, "show start");
  step(9);
  // Halfway between showStart and the rest pose {0, 0, 1}: an alpha of 0 gives 0.5, and an alpha
  // of 1 stays 1.
  expectPose("O", {c.showStart.x / 2, c.showStart.y / 2, (c.showStart.alpha + 1) / 2}, "show middle");
  expectPose("A", {0, 0, 1}, "below");
  step(9);
  expectPose("O", {0, 0, 1}, "show end");

  scenes.hideOverlay(c.effect, 600);
  step(9);
  expectPose("O", {c.hideEnd.x / 2, c.hideEnd.y / 2, (c.hideEnd.alpha + 1) / 2}, "hide middle");
  expectPose("A", {0, 0, 1}, "below");
  step(8);
  // One frame before the end. With slideRight x is 700 * 17 / 18, about 661; with crossFade alpha
  // is 1 - 17 / 18, about 0.06. The overlay still exists here, and the next frame destroys it.
  expectPose("O", {c.hideEnd.x * 17 / 18, c.hideEnd.y * 17 / 18, 1 + (c.hideEnd.alpha - 1) * 17 / 18}, "hide late");
  step();
  EXPECT_EQ(scenes.find("O"), nullptr);
}

// fromLeft and fromTop take the overlay back to the side it came from; the slides carry it on and
// out at the opposite side.
INSTANTIATE_TEST_SUITE_P(Effects, OverlayPoses,
                         ::testing::Values(OverlayPoseCase{Effect::fromLeft, {-W, 0, 1}, {-W, 0, 1}},
                                           OverlayPoseCase{Effect::fromTop, {0, -H, 1}, {0, -H, 1}},
                                           OverlayPoseCase{Effect::slideRight, {-W, 0, 1}, {W, 0, 1}},
                                           OverlayPoseCase{Effect::slideLeft, {W, 0, 1}, {-W, 0, 1}},
                                           OverlayPoseCase{Effect::crossFade, {0, 0, 0}, {0, 0, 0}}));

// --- views ---

TEST_F(Scenes, EachSceneHasItsOwnViewAndOverlaysAreModalAndOnTop) {
  scenes.gotoScene("A");
  scenes.showOverlay("O");
  Group& a = view("A");
  Group& o = view("O");
  EXPECT_NE(&a, &o);
  EXPECT_EQ(a.parent(), &stage);
  EXPECT_EQ(o.parent(), &stage);
  EXPECT_FALSE(a.modal);
  EXPECT_TRUE(o.modal);
  // Position in the stage's child list, where a later child lies higher. A view that is not found
  // gives the number of children.
  auto index = [&](const DisplayObject& d) {
    for (std::size_t i = 0; i < stage.numChildren(); ++i)
      if (&stage.child(i) == &d) return i;
    return stage.numChildren();
  };
  EXPECT_LT(index(a), index(o));
  EXPECT_EQ(&stage.child(stage.numChildren() - 1), &stage.systemLayer());

  // A scene entered again is raised above the one it replaces.
  scenes.gotoScene("B");
  // A was created before B and kept, so its view would stay below B's if the entry did not raise
  // it.
  scenes.gotoScene("A", Effect::fromLeft, 500);
  EXPECT_LT(index(view("B")), index(view("A")));
  EXPECT_EQ(&stage.child(stage.numChildren() - 1), &stage.systemLayer());
}

// --- re-entrancy ---

TEST_F(Scenes, DidEnterMayShowAnOverlay) {
  // This runs inside scenes.step(), at the end of the cross-fade. The overlay's 500 ms count from
  // that frame, so it arrives 15 frames later.
  hooks["B.didEnter"] = [this] { scenes.showOverlay("O", Effect::fromLeft, 500); };
  scenes.gotoScene("A");
  take();
  scenes.gotoScene("B", Effect::crossFade, 500);
  step(15);
  EXPECT_EQ(take(),
            (Log{"B.create", "A.willExit", "B.willEnter", "A.didExit", "B.didEnter", "O.create", "O.willEnter"}));
  EXPECT_EQ(scenes.currentOverlay(), "O");
  expectPose("O", {-W, 0, 1}, "just started");
  step(15);
  EXPECT_EQ(take(), Log{"O.didEnter"});
  expectPose("O", {0, 0, 1}, "arrived");
}

TEST_F(Scenes, AGotoFromInsideATransitionFinishesItFirst) {
  scenes.gotoScene("A");
  take();
  // Asks for C while the request for B is still being carried out. B is brought to the end of its
  // entry first, so A.didExit and B.didEnter come before C.create and no scene is left half
  // entered.
  hooks["B.willEnter"] = [this] { scenes.gotoScene("C"); };
  scenes.gotoScene("B", Effect::slideLeft, 500);
  EXPECT_EQ(take(), (Log{"B.create", "A.willExit", "B.willEnter", "A.didExit", "B.didEnter", "C.create", "B.willExit",
                         "C.willEnter", "B.didExit", "C.didEnter"}));
  EXPECT_EQ(scenes.currentScene(), "C");
  EXPECT_FALSE(scenes.transitioning());
  EXPECT_FALSE(view("A").visible);
  EXPECT_FALSE(view("B").visible);
  expectPose("C", {0, 0, 1}, "current");
  step(30);
  EXPECT_EQ(take(), Log{});
}

TEST_F(Scenes, AGotoInTheMiddleOfAnEffectEndsItAtOnce) {
  hooks["B.didEnter"] = [this] { scenes.showOverlay("M", Effect::fromLeft, 500); };
  scenes.gotoScene("A");
  take();
  scenes.gotoScene("B", Effect::slideLeft, 500);
  // A third of the way in: B stands at x = 700 * 10 / 15, about 467.
  step(5);
  scenes.gotoScene("C", Effect::slideRight, 500);
  // B arrives (and shows its overlay) before it leaves again, taking its overlay along.
  EXPECT_EQ(take(), (Log{"B.create", "A.willExit", "B.willEnter", "A.didExit", "B.didEnter", "M.create", "M.willEnter",
                         "M.didEnter", "C.create", "B.willExit", "M.willExit", "C.willEnter"}));
  // B was put at its end pose before it began to leave, so it starts from 0 and not from about
  // 467.
  expectPose("B", {0, 0, 1}, "pushed from its place");
  step(15);
  EXPECT_EQ(take(), (Log{"B.didExit", "M.didExit", "M.destroy", "C.didEnter"}));
}

TEST_F(Scenes, CancellingAllTweensInWillExitNeitherStopsNorSkipsTheEffect) {
  scenes.gotoScene("A");
  Rect& card = view("A").add<Rect>(10, 10);
  // Something for cancelAll() to cancel, so that the count of 0 below means the hook has run.
  tweens.toDetached(card, {.x = 100, .time = 1000});
  hooks["A.willExit"] = [this] { tweens.cancelAll(); };
  take();
  scenes.gotoScene("B", Effect::slideRight, 500);
  // The effect is already under way here, yet no tween is counted: scene effects do not run on the
  // Tweens object, so cancelling there cannot stop them.
  EXPECT_EQ(tweens.runningCount(), 0u);
  step(7);
  // After 7 of 15 frames B is at -700 * 8 / 15, about -373: on its way, neither stuck at the start
  // nor jumped to the end.
  EXPECT_GT(view("B").x, -W);
  EXPECT_LT(view("B").x, 0);
  step(7);
  EXPECT_EQ(take(), (Log{"B.create", "A.willExit", "B.willEnter"}));
  step();
  EXPECT_EQ(take(), (Log{"A.didExit", "B.didEnter"}));
  expectPose("B", {0, 0, 1}, "end");
}

TEST_F(Scenes, ASceneMayRemoveItselfWhenItHasGone) {
  // The play screen's pattern: a result overlay over it, back to the title, removed in didExit.
  int deletedInHandler = -1;
  // Starts from -1 above, so a handler that was not called cannot pass for one that saw no
  // deletion.
  hooks["B.didExit"] = [this, &deletedInHandler] {
    const int before = deleted;
    scenes.removeScene("B");
    // Still alive: this very handler is running on it.
    deletedInHandler = deleted - before;
  };
  hooks["A.didEnter"] = [this] { scenes.showOverlay("M", Effect::fromLeft, 500); };
  // Entering A also shows M through the hook. The go-to to B then takes M along, so M can be
  // created again at the end.
  scenes.gotoScene("A");
  scenes.gotoScene("B", Effect::slideLeft, 500);
  settle();
  scenes.showOverlay("O", Effect::fromTop, 500);
  settle();
  take();
  ops.clear();
  const int deletedBefore = deleted;
  Ref<Group> playView(&view("B"));

  scenes.gotoScene("A", Effect::slideRight, 500);
  // There is no A.create, because A was kept when B replaced it.
  EXPECT_EQ(take(), (Log{"B.willExit", "O.willExit", "A.willEnter"}));
  step(15);
  // B.destroy stands right after B.didExit because the removal is carried out inside that handler,
  // before the overlay hears that it has gone.
  EXPECT_EQ(take(), (Log{"B.didExit", "B.destroy", "O.didExit", "O.destroy", "A.didEnter", "M.create", "M.willEnter"}));
  EXPECT_EQ(scenes.find("B"), nullptr);
  EXPECT_FALSE(playView.onStage());
  EXPECT_EQ(scenes.currentOverlay(), "M");
  // The scene objects go once no handler of theirs can be running: when the step is over.
  EXPECT_EQ(deletedInHandler, 0);
  // The two are B and the overlay O.
  EXPECT_EQ(deleted, deletedBefore + 2);

  // The next entry creates it anew, with the new parameters.
  settle();
  take();
  scenes.gotoScene("B", Effect::none, 0, {{"board", 20}});
  EXPECT_EQ(take().front(), "B.create");
  EXPECT_EQ(created["B"], (SceneParams{{"board", 20}}));
}

TEST_F(Scenes, ASceneMayRemoveItselfFromItsOwnHandlerWithNoEffect) {
  // The go-to has to carry on with A although the scene it was leaving is removed in the middle of
  // it.
  hooks["B.willExit"] = [this] { scenes.removeScene("B"); };
  scenes.gotoScene("B");
  take();
  scenes.gotoScene("A");
  // Removing the current scene inside the go-to: it hears its exit once and is destroyed.
  EXPECT_EQ(take(), (Log{"A.create", "B.willExit", "B.didExit", "B.destroy", "A.willEnter", "A.didEnter"}));
  EXPECT_EQ(scenes.find("B"), nullptr);
  EXPECT_EQ(scenes.currentScene(), "A");
}

// --- touches ---

TEST_F(Scenes, NoTouchReachesTheSceneBelowAShownOverlay) {
  scenes.gotoScene("A");
  int& below = touchCounter("A");
  scenes.showOverlay("O");  // an empty overlay: modality alone keeps the touch
  tap(300, 512);
  // Outside the 600 by 1024 content but inside the visible edges, where a shield of content size
  // would let the touch through.
  tap(-40, 1050);
  EXPECT_EQ(below, 0);
  scenes.hideOverlay();
  tap(300, 512);
  EXPECT_EQ(below, 2);  // began and ended
}

TEST_F(Scenes, TouchesAreHeldBackWholeWhileAnEffectRuns) {
  scenes.gotoScene("A");
  int& a = touchCounter("A");
  scenes.gotoScene("B", Effect::slideLeft, 500);
  // The counter can be added during the effect because B's view exists from the request on.
  int& b = touchCounter("B");
  EXPECT_TRUE(scenes.blockingTouches());
  step(5);
  tap(300, 512);
  // A touch that begins during the effect is swallowed to its end, even after the effect.
  touch.dispatch(TouchPhase::began, 2, 300, 512, clock.now());
  // 25 frames after the go-to, ten past the end of the effect, with touch 2 still down.
  step(20);
  EXPECT_FALSE(scenes.transitioning());
  touch.dispatch(TouchPhase::moved, 2, 310, 512, clock.now());
  touch.dispatch(TouchPhase::ended, 2, 310, 512, clock.now());
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  // A frame is run after the held touch ends before blocking is expected to be over; the end of
  // the effect alone was not taken as enough.
  step();
  EXPECT_FALSE(scenes.blockingTouches());
  tap(300, 512);
  EXPECT_EQ(b, 2);
}

TEST_F(Scenes, AStaleHeldTouchDoesNotBlockTheNextOne) {
  scenes.gotoScene("A");
  int& a = touchCounter("A");
  scenes.showOverlay("O", Effect::fromLeft, 500);
  touch.dispatch(TouchPhase::began, 1, 300, 512, clock.now());  // its end never comes
  // One frame past the 15 of the effect, with touch 1 still open.
  step(16);
  scenes.hideOverlay();
  // tap() uses id 1 again, so this began arrives for an id whose earlier touch had no end. It must
  // count as a new touch and not as part of the held one.
  tap(300, 512);
  EXPECT_EQ(a, 2);  // the new touch's began and ended
}

TEST_F(Scenes, OverlayEnteringIsShieldedToo) {
  scenes.gotoScene("A");
  scenes.showOverlay("O", Effect::fromLeft, 500);
  int& o = touchCounter("O");
  step(14);
  tap(300, 512);
  EXPECT_EQ(o, 0);
  // Frame 15 ends the effect, and a tap right after that step already gets through.
  step();
  tap(300, 512);
  EXPECT_EQ(o, 2);
}

// --- the decided choices ---

// --- two touches ending together ---

struct OtherTouchCase {
  // Name of the case, which becomes part of the test's name.
  const char* when;
  Effect effect;
  int steps;  // frames run between the go-to and the other touch's request
  const char* request;
  bool dropped;
};

class OtherTouch : public Scenes, public ::testing::WithParamInterface<OtherTouchCase> {};

// A goes to B with menu M shown; another finger's handler asks for something meanwhile.
TEST_P(OtherTouch, RequestsAreDroppedWhileAnotherTouchsGotoLasts) {
  const OtherTouchCase& c = GetParam();
  scenes.gotoScene("A");
  scenes.showOverlay("M");
  take();
  // Requests between beginTouch() and endTouch() belong to that touch. The go-to claims the
  // manager for touch 1, and requests from another touch are dropped while the claim lasts.
  scenes.beginTouch(1);
  scenes.gotoScene("B", c.effect, 500);
  scenes.endTouch();
  // With 0 the other touch asks in the same frame as the go-to.
  step(c.steps);

  const std::string request = c.request;
  scenes.beginTouch(2);
  if (request == "back") {
    // A menu's "Back": hide this menu, show the main one.
    scenes.hideOverlay(Effect::slideRight, 500);
    scenes.showOverlay("O", Effect::fromLeft, 500);
  } else if (request == "goto") {
    scenes.gotoScene("C", Effect::slideLeft, 500);
  } else {
    scenes.removeScene("B");
  }
  scenes.endTouch();
  settle();

  int dropped = 0;
  for (const SceneOp& op : ops) dropped += op.op == SceneOpKind::ignored && op.why == "otherTouch";
  if (c.dropped) {
    EXPECT_EQ(scenes.currentScene(), "B");
    EXPECT_EQ(scenes.currentOverlay(), "");
    // "back" makes two requests, a hide and a show, and each is dropped and reported for itself.
    EXPECT_EQ(dropped, request == "back" ? 2 : 1);
    EXPECT_EQ(scenes.find("C"), nullptr);
    EXPECT_EQ(scenes.find("O"), nullptr);
  } else {
    EXPECT_EQ(dropped, 0);
    // When heard, "remove" takes away the current scene and nothing replaces it, so the name is
    // empty.
    EXPECT_EQ(scenes.currentScene(), request == "goto" ? "C" : request == "remove" ? "" : "B");
    EXPECT_EQ(scenes.currentOverlay(), request == "back" ? "O" : "");
  }
}

// The effect ends at step 15, so a request after 14 steps is dropped and one after 15 is heard.
// With no effect the claim still lasts for the rest of the frame: 0 steps is dropped, 1 is heard.
INSTANTIATE_TEST_SUITE_P(Moments, OtherTouch,
                         ::testing::Values(OtherTouchCase{"sameFrame", Effect::slideLeft, 0, "back", true},
                                           OtherTouchCase{"sameFrameGoto", Effect::slideLeft, 0, "goto", true},
                                           OtherTouchCase{"sameFrameRemove", Effect::slideLeft, 0, "remove", true},
                                           OtherTouchCase{"duringTheEffect", Effect::slideLeft, 5, "back", true},
                                           // The request comes in the input of the frame whose step ends the effect.
                                           OtherTouchCase{"lastFrameOfTheEffect", Effect::slideLeft, 14, "back", true},
                                           OtherTouchCase{"afterTheEffect", Effect::slideLeft, 15, "back", false},
                                           OtherTouchCase{"afterTheEffectGoto", Effect::slideLeft, 15, "goto", false},
                                           OtherTouchCase{"sameFrameNoEffect", Effect::none, 0, "back", true},
                                           OtherTouchCase{"nextFrameNoEffect", Effect::none, 1, "back", false}),
                         [](const ::testing::TestParamInfo<OtherTouchCase>& info) {
                           return std::string(info.param.when);
                         });

// The touch that started the go-to goes on asking, and so do the notifications it sets off.
TEST_F(Scenes, TheGoingTouchAndTheNotificationsAreHeard) {
  scenes.gotoScene("A");
  // This overlay is asked for while B is still entering, and is accepted because the notification
  // comes from the touch that made the go-to.
  hooks["B.willEnter"] = [this] { scenes.showOverlay("P"); };
  hooks["C.didEnter"] = [this] { scenes.showOverlay("O", Effect::fromLeft, 500); };
  scenes.beginTouch(1);
  scenes.gotoScene("B", Effect::slideLeft, 500);
  EXPECT_EQ(scenes.currentOverlay(), "P");
  // The same touch may go on to another scene; this ends B's entry first and takes P along.
  scenes.gotoScene("C", Effect::crossFade, 500);
  scenes.endTouch();
  scenes.beginTouch(2);
  // Dropped, because touch 2 does not hold the claim. The overlay O from C.didEnter comes later,
  // inside settle(), and is heard.
  scenes.showOverlay("M");
  scenes.endTouch();
  settle();
  EXPECT_EQ(scenes.currentScene(), "C");
  EXPECT_EQ(scenes.currentOverlay(), "O");
  EXPECT_EQ(scenes.find("M"), nullptr);
  // The claim is over: a touch is heard again.
  step();
  scenes.beginTouch(2);
  scenes.hideOverlay();
  scenes.endTouch();
  EXPECT_EQ(scenes.currentOverlay(), "");
}

TEST_F(Scenes, ASecondRequestForTheSceneBeingEnteredIsIgnored) {
  // The splash tapped twice: one title screen, with one main menu.
  hooks["T.didEnter"] = [this] { scenes.showOverlay("M", Effect::fromLeft, 500); };
  scenes.gotoScene("S");
  scenes.gotoScene("T", Effect::crossFade, 500);
  step(5);
  scenes.gotoScene("T", Effect::crossFade, 500);
  // The cross-fade goes on undisturbed and ends when it would have.
  EXPECT_TRUE(scenes.transitioning());
  // Had the second request restarted the cross-fade, alpha would be 0 here.
  expectPose("T", {0, 0, 5.0 / 15}, "a third of the way in");
  step(9);
  EXPECT_EQ(std::count(log.begin(), log.end(), "T.didEnter"), 0);
  step();
  EXPECT_EQ(std::count(log.begin(), log.end(), "T.didEnter"), 1);
  settle();
  scenes.gotoScene("T", Effect::crossFade, 500);
  scenes.showOverlay("M", Effect::fromLeft, 500);
  settle();
  // Nothing was taken before, so this covers the whole test: each notification must have come
  // exactly once in spite of the repeated requests.
  const Log got = take();
  for (const char* what : {"T.create", "T.willEnter", "T.didEnter", "M.create", "M.didEnter"}) {
    EXPECT_EQ(std::count(got.begin(), got.end(), what), 1) << what;
  }
  EXPECT_EQ(std::count(got.begin(), got.end(), "S.didExit"), 1);
  long ignored = std::count_if(ops.begin(), ops.end(),
                               [](const SceneOp& op) { return op.op == SceneOpKind::ignored && op.why == "current"; });
  // The second and third requests for T, and the one for M while M was already shown.
  EXPECT_EQ(ignored, 3);
}

TEST_F(Scenes, HideAndShowInOneStepRunSideBySide) {
  scenes.gotoScene("A");
  scenes.showOverlay("O");
  take();
  scenes.hideOverlay(Effect::slideRight, 600);
  scenes.showOverlay("P", Effect::fromLeft, 600);
  EXPECT_EQ(take(), (Log{"O.willExit", "P.create", "P.willEnter"}));
  EXPECT_EQ(scenes.currentOverlay(), "P");
  step(9);
  // Halfway through 600 ms, O is at 350 and P at -350: both effects run from the same frame and
  // neither waits for the other.
  expectPose("O", {W / 2, 0, 1}, "leaving");
  expectPose("P", {-W / 2, 0, 1}, "entering");
  step(9);
  EXPECT_EQ(take(), (Log{"O.didExit", "O.destroy", "P.didEnter"}));
  EXPECT_EQ(scenes.find("O"), nullptr);
}

TEST_F(Scenes, ShowingTheOverlayThatIsStillLeavingMakesAFreshOne) {
  scenes.gotoScene("A");
  scenes.showOverlay("O");
  take();
  scenes.hideOverlay(Effect::slideRight, 500);
  scenes.showOverlay("O", Effect::fromLeft, 500);
  // The old O is finished and destroyed at once, in the middle of its slide, before a new object
  // takes the name.
  EXPECT_EQ(take(), (Log{"O.willExit", "O.didExit", "O.destroy", "O.create", "O.willEnter"}));
  settle();
  EXPECT_EQ(take(), Log{"O.didEnter"});
}

TEST_F(Scenes, ShowingAnOverlayReplacesTheShownOne) {
  // "won" replacing "lost": the old one goes at once, the new one enters.
  scenes.gotoScene("A");
  scenes.showOverlay("O", Effect::fromTop, 500);
  step(5);
  take();
  Ref<Group> oldView(&view("O"));
  scenes.showOverlay("P", Effect::fromTop, 500);
  // O was interrupted after 5 of 15 frames, so it hears didEnter before its exit and each
  // willEnter keeps its didEnter.
  EXPECT_EQ(take(), (Log{"O.didEnter", "O.willExit", "O.didExit", "O.destroy", "P.create", "P.willEnter"}));
  EXPECT_FALSE(oldView.onStage());
  EXPECT_EQ(scenes.currentOverlay(), "P");
  settle();
  EXPECT_EQ(take(), Log{"P.didEnter"});
}

TEST_F(Scenes, RemovingScenes) {
  scenes.gotoScene("A");
  scenes.gotoScene("B");
  take();
  // Not shown: only destroyed, and created anew by the next go-to.
  scenes.removeScene("A");
  EXPECT_EQ(take(), Log{"A.destroy"});
  scenes.gotoScene("A");
  EXPECT_EQ(take(), (Log{"A.create", "B.willExit", "A.willEnter", "B.didExit", "A.didEnter"}));

  // Shown: it hears it leaves first.
  scenes.showOverlay("O");
  take();
  scenes.removeScene("O");
  EXPECT_EQ(take(), (Log{"O.willExit", "O.didExit", "O.destroy"}));
  scenes.removeScene("A");
  EXPECT_EQ(take(), (Log{"A.willExit", "A.didExit", "A.destroy"}));
  EXPECT_EQ(scenes.currentScene(), "");
  // A is gone already, so a second removal tells no scene anything.
  scenes.removeScene("A");
  EXPECT_EQ(take(), Log{});
}

TEST_F(Scenes, FaultyRequestsDoNothingButAreReported) {
  scenes.gotoScene("A");
  take();
  ops.clear();
  scenes.gotoScene("nowhere", Effect::crossFade, 500);
  scenes.showOverlay("nowhere");
  scenes.hideOverlay(Effect::slideRight, 500);
  // B is registered but was not created in this test, which is reported as "absent" and not as
  // "unknown".
  scenes.removeScene("B");
  scenes.showOverlay("A");
  scenes.showOverlay("O");
  scenes.gotoScene("O");
  EXPECT_EQ(take(), (Log{"O.create", "O.willEnter", "O.didEnter"}));
  EXPECT_EQ(scenes.currentScene(), "A");
  Log why;
  for (const SceneOp& op : ops)
    if (op.op == SceneOpKind::ignored) why.push_back(op.why);
  // One reason for each faulty request, in order. The valid showOverlay("O") adds none, but it
  // makes the last go-to fail, since O is then shown as an overlay.
  EXPECT_EQ(why, (Log{"unknown", "unknown", "noOverlay", "absent", "fullScene", "overlay"}));
  EXPECT_FALSE(scenes.transitioning());
}

TEST_F(Scenes, TheObserverSeesRequestsAndNotifications) {
  scenes.gotoScene("A", Effect::crossFade, 500, {{"n", 1}});
  ASSERT_GE(ops.size(), 3u);
  // The request is reported before the first notification it causes.
  EXPECT_EQ(ops[0].op, SceneOpKind::gotoScene);
  EXPECT_EQ(ops[0].name, "A");
  EXPECT_EQ(ops[0].effect, Effect::crossFade);
  EXPECT_EQ(ops[0].time, 500);
  EXPECT_EQ(ops[0].params, (SceneParams{{"n", 1}}));
  EXPECT_EQ(ops[1].op, SceneOpKind::notify);
  EXPECT_EQ(ops[1].notice, SceneNotice::create);
  EXPECT_EQ(ops[1].params, (SceneParams{{"n", 1}}));
  EXPECT_EQ(ops[2].notice, SceneNotice::willEnter);
  settle();
  scenes.showOverlay("O", Effect::fromTop, 300);
  // Made while O is still entering. The caller gives no name, yet the op carries "O", the overlay
  // it acted on.
  scenes.hideOverlay(Effect::slideRight, 200);
  scenes.removeScene("A");
  Log requests;
  for (const SceneOp& op : ops)
    if (op.op != SceneOpKind::notify)
      requests.push_back(std::string(toString(op.op)) + " " + op.name + " " + toString(op.effect));
  EXPECT_EQ(requests, (Log{"goto A crossFade", "showOverlay O fromTop", "hideOverlay O slideRight", "remove A none"}));
}

// A trace and a test watch the same manager: neither replaces the other, and one that stops
// watching midway leaves the other hearing everything.
TEST_F(Scenes, EveryObserverHearsEveryOp) {
  std::vector<SceneOp> second;
  Connection watching = scenes.observe([&](const SceneOp& op) {
    second.push_back(op);
    // A request from inside an observer's callback: the ops it causes must reach both observers in
    // the same order, after the op that set it off.
    if (op.op == SceneOpKind::notify && op.name == "A" && op.notice == SceneNotice::didEnter) scenes.showOverlay("O");
  });
  scenes.gotoScene("A", Effect::crossFade, 500);
  scenes.gotoScene("nowhere");
  settle();
  // From here on the fixture's own observer should be the one that still hears ops.
  watching.disconnect();
  scenes.removeScene("A");
  auto describe = [](const std::vector<SceneOp>& list) {
    Log out;
    for (const SceneOp& op : list)
      out.push_back(std::string(toString(op.op)) + " " + op.name +
                    (op.op == SceneOpKind::notify ? std::string(" ") + toString(op.notice) : ""));
    return out;
  };
  const Log heard = {
      "goto A",
      "notify A create",
      "notify A willEnter",
      "goto nowhere",
      "ignored nowhere",
      "notify A didEnter",
      "showOverlay O",
      "notify O create",
      "notify O willEnter",
      "notify O didEnter",
  };
  EXPECT_EQ(describe(second), heard);
  // The first observer hears the same ten ops and then the four of the removal.
  Log all = heard;
  for (const char* later : {"remove A", "notify A willExit", "notify A didExit", "notify A destroy"})
    all.emplace_back(later);
  EXPECT_EQ(describe(ops), all);
}

TEST_F(Scenes, AManagerGoingAwayTellsNoScene) {
  // A second manager on the same stage, so that the test can delete it while the fixture's log and
  // stage live on.
  auto own = std::make_unique<SceneManager>(stage, clock, edges);
  own->add("A", [this] { return std::make_unique<Probe>(*this, "A"); });
  own->gotoScene("A", Effect::crossFade, 500);
  take();
  // Deleted in the middle of the effect: A has had no didEnter, and gets neither that nor an exit
  // or destroy notification now.
  own.reset();
  EXPECT_EQ(take(), Log{});
  // The scene object itself still goes with its manager.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(stage.numChildren(), 1u);  // only the system layer is left
}

}  // namespace
}  // namespace platform
