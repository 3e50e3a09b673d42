/*
 * Checks how touches find their way through a tree of display objects, using a dispatcher built
 * over a stage. Tests put up objects whose handlers or listeners write to a log, dispatch events
 * by phase, touch id and position, and compare the log. An uncaptured event goes from the top-most
 * object hit downwards until a handler answers true or a modal group stops it, while a captured
 * one goes to its captor. Later tests change the tree, the modal layers or the screen number
 * between or during events, with takeStale standing for the end of a frame. Removed objects live
 * on until collectRemoved.
 */
#include "platform/touch.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

// A stage with a dispatcher, and objects that write down every touch they get.
class Touch : public ::testing::Test {
 protected:
  // Must come before the dispatcher, which is built from it: members are initialised in the order
  // of declaration.
  Stage stage;
  TouchDispatcher touch{stage};
  std::vector<std::string> got;

  // A rect with a handler that logs "<name> <phase>" and answers `handles`.
  Rect& target(Group& parent, const std::string& name, double x, double y, double size, bool handles = true) {
    Rect& r = parent.add<Rect>(size, size);
    r.name = name;
    r.x = x;
    r.y = y;
    listen(r, handles);
    return r;
  }
  void listen(DisplayObject& object, bool handles) {
    // `handles` is copied because the handler outlives this call. The name is read from the
    // event's target at the time of the touch, so `listen` may be called before or after the
    // object is named.
    object.touchHandler = [this, handles](TouchEvent& e) {
      got.push_back(e.target->name + " " + toString(e.phase));
      return handles;
    };
  }
  // Nothing is captured here, so unless a handler does so on "began", the "ended" event is
  // hit-tested afresh.
  void tap(double x, double y, int id = 1) {
    touch.dispatch(TouchPhase::began, id, x, y, 0);
    touch.dispatch(TouchPhase::ended, id, x, y, 0);
  }
  using Log = std::vector<std::string>;
};

// The two rects coincide, and the later child lies on top. Since "top" answers true, "bottom" must
// be missing from the log for both phases.
TEST_F(Touch, TopMostTakesItFirstAndTrueStopsIt) {
  target(stage, "bottom", 100, 100, 50);
  target(stage, "top", 100, 100, 50);
  tap(100, 100);
  EXPECT_EQ(got, (Log{"top began", "top ended"}));
}

TEST_F(Touch, FalseAndNoHandlerLetTheTouchThrough) {
  target(stage, "bottom", 100, 100, 50);
  target(stage, "middle", 100, 100, 50, /*handles=*/false);
  stage.add<Rect>(50, 50).x = 100;  // no handler at all
  touch.dispatch(TouchPhase::began, 1, 100, 100, 0);
  EXPECT_EQ(got, (Log{"middle began", "bottom began"}));
}

// The walk runs against the order of adding: last child first, a group after its own children,
// then the groups added before it. Every handler answers false, so the log shows the whole path.
TEST_F(Touch, ChildrenBeforeTheirGroupAndLaterGroupsFirst) {
  Group& below = stage.add<Group>();
  below.name = "below";
  listen(below, false);
  target(below, "belowChild", 0, 0, 20, false);
  Group& above = stage.add<Group>();
  above.name = "above";
  listen(above, false);
  target(above, "aboveChild1", 0, 0, 20, false);
  target(above, "aboveChild2", 0, 0, 20, false);
  touch.dispatch(TouchPhase::began, 1, 0, 0, 0);
  EXPECT_EQ(got, (Log{"aboveChild2 began", "aboveChild1 began", "above began", "belowChild began", "below began"}));
}

struct EdgeCase {
  double x, y;
  bool hit;
};

class TouchEdges : public Touch, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(TouchEdges, BoundsIncludeTheirEdges) {
  Group& g = stage.add<Group>();
  g.x = 100;
  g.xScale = 2;                // hit-testing goes through the parent's transform
  // The rect is 20 wide and centred on the group's origin, so doubling x gives 100 - 20 to 100 +
  // 20. Without the group's scale the points at x 80 and 120 would miss. In y nothing is scaled,
  // so 110 still hits and 110.1 does not.
  target(g, "r", 0, 100, 20);  // content bounds: x 80..120, y 90..110
  touch.dispatch(TouchPhase::began, 1, GetParam().x, GetParam().y, 0);
  EXPECT_EQ(got.size(), GetParam().hit ? 1u : 0u) << GetParam().x << "," << GetParam().y;
}

INSTANTIATE_TEST_SUITE_P(Points, TouchEdges,
                         ::testing::Values(EdgeCase{100, 100, true}, EdgeCase{80, 90, true}, EdgeCase{120, 110, true},
                                           EdgeCase{79.9, 100, false}, EdgeCase{100, 110.1, false},
                                           EdgeCase{60, 100, false}));

struct VisibilityCase {
  const char* what;
  bool groupVisible, groupHitTestable, visible, hitTestable;
  bool reached;
};

class TouchVisibility : public Touch, public ::testing::WithParamInterface<VisibilityCase> {};

// The group's flags decide for its whole subtree. A hit-testable rect cannot make up for an
// invisible group that is not marked, whereas marking the invisible group is enough to let its
// visible child be reached.
TEST_P(TouchVisibility, InvisibleObjectsTakeTouchesOnlyWhenMarked) {
  const VisibilityCase& c = GetParam();
  Group& g = stage.add<Group>();
  g.visible = c.groupVisible;
  g.isHitTestable = c.groupHitTestable;
  Rect& r = target(g, "r", 0, 0, 10);
  r.visible = c.visible;
  r.isHitTestable = c.hitTestable;
  touch.dispatch(TouchPhase::began, 1, 0, 0, 0);
  EXPECT_EQ(!got.empty(), c.reached) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, TouchVisibility,
    ::testing::Values(VisibilityCase{"visible", true, false, true, false, true},
                      VisibilityCase{"invisible", true, false, false, false, false},
                      VisibilityCase{"invisible but hit-testable", true, false, false, true, true},
                      VisibilityCase{"inside an invisible group", false, false, true, false, false},
                      VisibilityCase{"hit-testable inside an invisible group", false, false, true, true, false},
                      VisibilityCase{"inside an invisible hit-testable group", false, true, true, false, true}));

TEST_F(Touch, ModalGroupTakesItsOwnTurnThenStopsEverything) {
  // Reaches from -200 to 800 in x and from 12 to 1012 in y, so it lies under both taps below. Its
  // silence is therefore the overlay's doing and not a miss.
  target(stage, "beneath", 300, 512, 1000);
  Group& overlay = stage.add<Group>();
  overlay.name = "overlay";
  overlay.modal = true;
  // The overlay and its button both answer false, so only the modal flag can keep the touch from
  // going further down. The second tap hits neither of them, and it is stopped all the same.
  listen(overlay, false);
  target(overlay, "button", 100, 100, 20, false);
  tap(100, 100);  // on the button: it and its group hear it, nothing beneath
  tap(500, 900);  // beside everything in the overlay: still nothing beneath
  EXPECT_EQ(got, (Log{"button began", "overlay began", "button ended", "overlay ended"}));

  got.clear();
  overlay.visible = false;  // a hidden overlay blocks nothing
  tap(500, 900);
  EXPECT_EQ(got, (Log{"beneath began", "beneath ended"}));
}

TEST_F(Touch, CaptureTakesEveryLaterEventOfItsIdWhereverItIs) {
  Rect& button = target(stage, "button", 100, 100, 20);
  target(stage, "other", 400, 400, 20);
  // Takes the place of the handler set by target(), to log positions as well. `xStart` stays at
  // 100 while `x` goes to 400, so the start of a touch is remembered over its later events.
  button.touchHandler = [&](TouchEvent& e) {
    got.push_back(std::string("button ") + toString(e.phase) + " " + std::to_string(int(e.x)) + " from " +
                  std::to_string(int(e.xStart)));
    if (e.phase == TouchPhase::began) touch.capture(e.target, e.id);
    return true;
  };
  touch.dispatch(TouchPhase::began, 1, 100, 100, 0);
  EXPECT_EQ(touch.captor(1), &button);
  touch.dispatch(TouchPhase::moved, 1, 400, 400, 0);  // over "other": still the button's
  touch.dispatch(TouchPhase::began, 2, 400, 400, 0);  // another finger is not captured
  touch.dispatch(TouchPhase::ended, 1, 400, 400, 0);
  EXPECT_EQ(touch.captor(1), nullptr);  // released at the end of the touch
  // Id 1 is free again after "ended", so this new touch is hit-tested and lands on "other" instead
  // of the button.
  touch.dispatch(TouchPhase::began, 1, 400, 400, 0);
  EXPECT_EQ(got, (Log{"button began 100 from 100", "button moved 400 from 100", "other began",
                      "button ended 400 from 100", "other began"}));
}

TEST_F(Touch, ReleasedOrRemovedCaptureFallsBackToHitTesting) {
  Rect& a = target(stage, "a", 100, 100, 20);
  target(stage, "b", 400, 400, 20);
  // A capture may be set before the touch has begun. The "began" event at 400 lies over "b" but
  // still goes to "a".
  touch.capture(&a, 1);
  touch.dispatch(TouchPhase::began, 1, 400, 400, 0);
  // A null captor releases the id, and the next event is hit-tested again.
  touch.capture(nullptr, 1);
  touch.dispatch(TouchPhase::moved, 1, 400, 400, 0);
  touch.capture(&a, 1);
  // Removal ends the capture without a "cancelled" event: the log has no further entry for "a".
  // The object itself stays allocated until the stage collects it at the end of the test.
  a.removeSelf();
  touch.dispatch(TouchPhase::moved, 1, 400, 400, 0);
  EXPECT_EQ(touch.captor(1), nullptr);
  EXPECT_EQ(got, (Log{"a began", "b moved", "b moved"}));
  stage.collectRemoved();
}

TEST_F(Touch, CancelledDropsTheCaptureToo) {
  Rect& a = target(stage, "a", 100, 100, 20);
  touch.capture(&a, 3);
  // The point 0, 0 lies outside "a", whose bounds start at 90, so the event can only have arrived
  // through the capture. It is delivered first and the capture dropped afterwards.
  touch.dispatch(TouchPhase::cancelled, 3, 0, 0, 0);
  EXPECT_EQ(touch.captor(3), nullptr);
  EXPECT_EQ(got, (Log{"a cancelled"}));
}

// What a handler does to the tree while the touch is being delivered.
enum class Change { removeSelf, removeParent, removeSiblingBelow, removeAll, addAbove };

// `expected` covers only the "began" event during which the change is made. What the following
// "ended" event logs is not compared.
struct ReentryCase {
  const char* what;
  Change change;
  std::vector<std::string> expected;
};

class TouchReentry : public Touch, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(TouchReentry, HandlersMayChangeTheTreeWhileItIsDelivered) {
  const ReentryCase& c = GetParam();
  // Must be added first: removing everything relies on the floor being child 0 of the stage. All
  // the objects here overlap at 50, 50 and answer false, so an object missing from the log was
  // dropped because of the change and not because a handler stopped the touch.
  target(stage, "floor", 50, 50, 100, false);
  Group& g = stage.add<Group>();
  g.name = "group";
  listen(g, false);
  Rect& sibling = target(g, "sibling", 50, 50, 20, false);
  Rect& actor = target(g, "actor", 50, 50, 20, false);
  Ref<Rect> actorRef(&actor);
  actor.touchHandler = [&, change = c.change](TouchEvent& e) {
    got.emplace_back("actor");
    switch (change) {
      case Change::removeSelf:
        e.target->removeSelf();
        break;
      case Change::removeParent:
        // Detaches the sibling along with the group. Neither hears the touch any more, although
        // the sibling itself was never removed from its parent, and delivery goes on with the
        // floor.
        e.target->parent()->removeSelf();
        break;
      case Change::removeSiblingBelow:
        sibling.removeSelf();
        break;
      case Change::removeAll:
        e.target->parent()->removeSelf();
        stage.child(0).removeSelf();
        break;
      case Change::addAbove:
        // Lies on top of everything under the finger, yet it is absent from the expected log
        // because the touch was already on its way when it was added.
        target(stage, "added", 50, 50, 100);
        break;
    }
    e.target->touchHandler = nullptr;  // replacing its own handler while it runs
    return false;
  };
  touch.dispatch(TouchPhase::began, 1, 50, 50, 0);
  EXPECT_EQ(got, c.expected) << c.what;
  // Frees what the handler removed before the next event is sent, so that event would run into any
  // pointer the dispatcher had kept to it.
  stage.collectRemoved();
  touch.dispatch(TouchPhase::ended, 1, 50, 50, 0);  // and the next event finds a sound tree
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TouchReentry,
    ::testing::Values(
        ReentryCase{"removes itself", Change::removeSelf, {"actor", "sibling began", "group began", "floor began"}},
        ReentryCase{"removes its parent", Change::removeParent, {"actor", "floor began"}},
        ReentryCase{"removes a sibling below", Change::removeSiblingBelow, {"actor", "group began", "floor began"}},
        ReentryCase{"removes everything", Change::removeAll, {"actor"}},
        // An object added during the touch does not get that touch.
        ReentryCase{
            "adds an object on top", Change::addAbove, {"actor", "sibling began", "group began", "floor began"}}));

// A listener object that does `change` to its object while it runs, then writes down what it heard.
enum class ListenerChange { nothing, removeObject, letGo, removeObjectAndLetGo };

struct Recorder : TouchListener {
  Recorder(std::vector<std::string>& log, ListenerChange change) : log(log), change(change) {}
  bool touch(TouchEvent& e) override {
    switch (change) {
      case ListenerChange::nothing:
        break;
      case ListenerChange::removeObject:
        e.target->removeSelf();
        break;
      case ListenerChange::letGo:
        // The test has moved its own shared_ptr into the object, so this drops the owner that
        // keeps the recorder alive between touches. The dispatcher has to hold another for the
        // length of the call.
        e.target->touchListener = nullptr;
        break;
      case ListenerChange::removeObjectAndLetGo:
        e.target->removeSelf();
        // Using the target after removeSelf is fine, because removal only detaches it and
        // destruction waits for collectRemoved.
        e.target->touchListener = nullptr;
        break;
    }
    // Its own members, after the change: the listener must still be alive here.
    log.push_back(name + " " + toString(e.phase));
    // Lets the touch go on, so the tests can see that delivery continues beneath after the change.
    return false;
  }
  std::vector<std::string>& log;
  ListenerChange change;
  std::string name = "listener";
};

TEST_F(Touch, AListenerLivesAsLongAsItsObjectAndTakesTouchesWithoutAHandler) {
  Group& group = stage.add<Group>();
  Rect& r = group.add<Rect>(20, 20);
  auto listener = std::make_shared<Recorder>(got, ListenerChange::nothing);
  std::weak_ptr<Recorder> weak = listener;
  // Moved, not copied: with a second owner in the test the weak pointer would never expire.
  r.touchListener = std::move(listener);
  tap(0, 0);
  EXPECT_EQ(got, (Log{"listener began", "listener ended"}));
  // Removes the parent and not the rect, which shows that a whole subtree waits for collection
  // together with the listeners it holds.
  group.removeSelf();
  EXPECT_FALSE(weak.expired()) << "the object is not destroyed before the stage collects it";
  stage.collectRemoved();
  EXPECT_TRUE(weak.expired()) << "and the listener goes with it";
}

// The handler answers false and the listener still hears nothing. A listener stands in for a
// missing handler; it is not asked after one that declined.
TEST_F(Touch, AHandlerIsCalledInsteadOfTheListener) {
  Rect& r = target(stage, "handler", 0, 0, 20, false);
  r.touchListener = std::make_shared<Recorder>(got, ListenerChange::nothing);
  touch.dispatch(TouchPhase::began, 1, 0, 0, 0);
  EXPECT_EQ(got, (Log{"handler began"}));
}

struct ListenerReentryCase {
  const char* what;
  ListenerChange change;
  bool kept;  // the object still holds its listener afterwards
};

class TouchListenerReentry : public Touch, public ::testing::WithParamInterface<ListenerReentryCase> {};

// The log is the same whatever the listener does, since the touch must reach the floor each time.
// The cases differ only in whether the listener survives.
TEST_P(TouchListenerReentry, AListenerMayRemoveItsObjectOrLetGoOfItselfWhileItRuns) {
  const ListenerReentryCase& c = GetParam();
  target(stage, "floor", 0, 0, 100, false);
  Rect& r = stage.add<Rect>(20, 20);
  auto listener = std::make_shared<Recorder>(got, c.change);
  std::weak_ptr<Recorder> weak = listener;
  r.touchListener = std::move(listener);
  touch.dispatch(TouchPhase::began, 1, 0, 0, 0);
  EXPECT_EQ(got, (Log{"listener began", "floor began"})) << c.what;
  // Has to come before the check: until it is collected, a removed object still holds its
  // listener, and the "removes its object" case would look as if the listener had been kept.
  stage.collectRemoved();
  EXPECT_EQ(!weak.expired(), c.kept) << c.what;
  touch.dispatch(TouchPhase::ended, 1, 0, 0, 0);  // and the next event finds a sound tree
}

INSTANTIATE_TEST_SUITE_P(Changes, TouchListenerReentry,
                         ::testing::Values(ListenerReentryCase{"changes nothing", ListenerChange::nothing, true},
                                           ListenerReentryCase{"removes its object", ListenerChange::removeObject,
                                                               false},
                                           ListenerReentryCase{"lets go of itself", ListenerChange::letGo, false},
                                           ListenerReentryCase{"both", ListenerChange::removeObjectAndLetGo, false}));

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A modal layer that comes up over a captured touch takes it away, wherever the layer lies.
TEST_F(Touch, AModalLayerAboveACaptorTakesItsTouch) {
  struct Case {
    const char* where;
    bool covers;
  };
  // The layer comes up in the system layer, directly on the stage, beside the button in its own
  // group, or in a group beneath it. In "contains" the button's own group turns modal, which does
  // not cover what is inside it.
  for (const Case& c : {Case{"system", true}, Case{"root", true}, Case{"sibling", true}, Case{"below", false},
                        Case{"contains", false}}) {
    // A stage and dispatcher for each case, so no capture or layer is carried over from the one
    // before.
    Stage fresh;
    TouchDispatcher dispatcher{fresh};
    std::vector<std::string> log;
    // Added before the scene and so beneath it, which is what the "below" case depends on.
    Group& below = fresh.add<Group>();
    Group& scene = fresh.add<Group>();
    Rect& button = scene.add<Rect>(100, 100);
    button.x = button.y = 200;
    // Hidden but hit-testable, as a button's rectangle is while it shows its other look.
    button.visible = false;
    button.isHitTestable = true;
    button.touchHandler = [&](TouchEvent& e) {
      // Telling the positions apart shows that "cancelled" does not carry the finger's real
      // position, even though the event that sets it off was sent at 200, 200.
      log.push_back(std::string(toString(e.phase)) + (e.x == 200 ? " at the button" : " elsewhere"));
      if (e.phase == TouchPhase::began) dispatcher.capture(&button, e.id);
      return true;
    };
    dispatcher.dispatch(TouchPhase::began, 1, 200, 200, 0);

    std::string where = c.where;
    // Both "root" and "contains" end up with the stage here, but "contains" makes no use of it, as
    // its layer is the scene itself.
    Group& parent = where == "system"    ? fresh.systemLayer()
                    : where == "sibling" ? scene
                    : where == "below"   ? below
                                         : fresh;
    Group& layer = where == "contains" ? scene : parent.add<Group>();
    layer.modal = true;
    // Centred on the origin and reaching 5000 each way, it covers the finger and would log
    // whatever was handed to it.
    Rect& dim = layer.add<Rect>(10000, 10000);
    dim.touchHandler = [&](TouchEvent& e) {
      log.push_back(std::string("layer ") + toString(e.phase));
      return true;
    };
    // With a covering layer this event reaches the captor as "cancelled", and the "ended" after it
    // reaches nobody. The layer does not inherit a touch that began before it came up, or the log
    // would hold a "layer ended".
    dispatcher.dispatch(TouchPhase::moved, 1, 200, 200, 0);
    dispatcher.dispatch(TouchPhase::ended, 1, 200, 200, 0);
    using Log = std::vector<std::string>;
    if (c.covers) {
      EXPECT_EQ(log, (Log{"began at the button", "cancelled elsewhere"})) << c.where;
      EXPECT_EQ(dispatcher.captor(1), nullptr);
    } else {
      EXPECT_EQ(log, (Log{"began at the button", "moved at the button", "ended at the button"})) << c.where;
    }
    // The next touch begins afresh and goes to the top-most object: the layer's, unless it lies below.
    log.clear();
    dispatcher.dispatch(TouchPhase::began, 1, 200, 200, 0);
    EXPECT_EQ(log.front(), where == "below" ? "began at the button" : "layer began") << c.where;
  }
}

// A finger held still hears nothing more of its own: the frame's end takes it from beneath a
// modal layer, and lifting it afterwards presses nothing, even once the layer has gone.
TEST_F(Touch, AFingerHeldStillIsTakenAtTheEndOfTheFrame) {
  struct Case {
    const char* layer;
    bool taken;
  };
  for (const Case& c : {Case{"modal", true}, Case{"hidden", false}, Case{"notModal", false}, Case{"none", false}}) {
    Stage fresh;
    TouchDispatcher dispatcher{fresh};
    std::vector<std::string> log;
    Rect& button = fresh.add<Rect>(100, 100);
    button.x = button.y = 200;
    button.touchHandler = [&](TouchEvent& e) {
      // The touch begins at 190 and moves to 200, so the suffix checks that the original start
      // position is still there in every event, "cancelled" included.
      log.push_back(std::string(toString(e.phase)) + (e.x == outsideEverything ? " elsewhere" : " at the button") +
                    (e.xStart == 190 ? "" : " from elsewhere"));
      if (e.phase == TouchPhase::began) dispatcher.capture(&button, e.id);
      return true;
    };
    dispatcher.dispatch(TouchPhase::began, 1, 190, 200, 0);
    dispatcher.dispatch(TouchPhase::moved, 1, 200, 200, 0);
    // An ordinary end of frame, with nothing over the button yet. It must leave the capture alone,
    // as the expected logs show no cancel in the cases without a visible modal layer.
    dispatcher.takeStale(0);

    const std::string layer = c.layer;
    Group* added = nullptr;
    if (layer != "none") {
      added = &fresh.systemLayer().add<Group>();
      // The hidden case is modal but not visible, and the other visible but not modal. Either one
      // alone is not enough to take the touch.
      added->modal = layer != "notModal";
      added->visible = layer != "hidden";
    }
    dispatcher.takeStale(100);
    // Gone before the finger lifts, so the "ended" event finds nothing in its way. Only the check
    // at the end of the frame can have silenced it.
    if (added) added->removeSelf();
    dispatcher.dispatch(TouchPhase::ended, 1, 200, 200, 200);
    using Log = std::vector<std::string>;
    if (c.taken) {
      EXPECT_EQ(log, (Log{"began at the button", "moved at the button", "cancelled elsewhere"})) << c.layer;
    } else {
      EXPECT_EQ(log, (Log{"began at the button", "moved at the button", "ended at the button"})) << c.layer;
    }
    EXPECT_EQ(dispatcher.captor(1), nullptr) << c.layer;
  }
}

// Cancel handlers run while the captures are being checked: one may remove another captor or
// capture afresh, and each touch is taken at most once.
TEST_F(Touch, CancelHandlersMayChangeTheCapturesBeingTaken) {
  Rect& first = target(stage, "first", 100, 100, 50);
  Rect& second = target(stage, "second", 300, 300, 50);
  first.touchHandler = [&](TouchEvent& e) {
    got.push_back(std::string("first ") + toString(e.phase));
    if (e.phase == TouchPhase::cancelled) {
      // The second capture is still waiting to be checked at this point. Its captor is gone by the
      // time its turn comes, so it is dropped without a "cancelled".
      second.removeSelf();
      touch.capture(&first, 3);
    }
    return true;
  };
  touch.capture(&first, 1);
  touch.capture(&second, 2);
  // Empty, but a modal group needs no children to cover what lies beneath it.
  Group& layer = stage.add<Group>();
  layer.modal = true;
  touch.takeStale(0);
  EXPECT_EQ(got, (Log{"first cancelled"}));
  EXPECT_EQ(touch.captor(2), nullptr);
  // Captured during the check, beneath the layer: taken at the next check.
  ASSERT_EQ(touch.captor(3), &first);
  got.clear();
  // This time the handler captures id 3 while id 3 itself is being taken. That capture does not
  // outlast the cancel, so the captor is null afterwards.
  touch.takeStale(0);
  EXPECT_EQ(got, (Log{"first cancelled"}));
  EXPECT_EQ(touch.captor(3), nullptr);
  stage.collectRemoved();
}

// A hidden modal layer covers nothing.
TEST_F(Touch, AHiddenModalLayerLeavesTheCaptureAlone) {
  Rect& button = target(stage, "button", 200, 200, 100);
  button.touchHandler = [&](TouchEvent& e) {
    got.push_back(std::string("button ") + toString(e.phase));
    if (e.phase == TouchPhase::began) touch.capture(&button, e.id);
    return true;
  };
  touch.dispatch(TouchPhase::began, 1, 200, 200, 0);
  Group& layer = stage.add<Group>();
  layer.modal = true;
  layer.visible = false;
  // No takeStale runs here, so it is the event's own check that has to ignore the hidden layer.
  // Had the layer counted, the log would end in "cancelled".
  touch.dispatch(TouchPhase::ended, 1, 200, 200, 0);
  EXPECT_EQ(got, (Log{"button began", "button ended"}));
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A touch belongs to the screen it began on. A finger rests on a lift-to-act object (a card: it
// acts on "ended" and captures nothing) while something changes, then is lifted over another
// such object: it acts there only if its screen stayed and nothing covered what it began on.
TEST(TouchScreens, ALiftActsOnlyWhileTheScreenItBeganOnStays) {
  struct Case {
    const char* change;
    bool acts;
  };
  for (const Case& c :
       {Case{"nothing", true}, Case{"the screen changes", false}, Case{"a modal layer comes and goes", false},
        Case{"a hidden modal layer", true}, Case{"a modal layer beneath it", true},
        Case{"began on a layer that goes", false}, Case{"what it began on goes, then a layer comes and goes", false},
        Case{"began on nothing, then a layer comes and goes", false}}) {
    const std::string change = c.change;
    Stage stage;
    TouchDispatcher touch{stage};
    std::uint64_t screen = 1;
    // The dispatcher learns of a screen change only through this function, so raising the number
    // is all a test does to change screens.
    touch.setScreen([&] { return screen; });
    // Filled for touches that no object had captured, too. The cards log no "cancelled", so this
    // list is the only sign that such a touch was taken away.
    std::vector<int> takenAway;
    const Connection watching = touch.observeTakenAway([&](int id) { takenAway.push_back(id); });
    std::vector<std::string> log;
    auto card = [&](Group& parent, const std::string& name, double x) -> Rect& {
      Rect& r = parent.add<Rect>(100, 100);
      r.name = name;
      r.x = x;
      r.y = 200;
      // Answers true but captures nothing, so each event goes to whatever lies under the finger at
      // that moment. That is how a lift can act on a card other than the one it began on.
      r.touchHandler = [&log](TouchEvent& e) {
        log.push_back(e.target->name + " " + toString(e.phase));
        return true;
      };
      return r;
    };
    Group& beneath = stage.add<Group>();
    Group& scene = stage.add<Group>();
    // Spans 50 to 150 and "second" 250 to 350, so the start at x 500 hits neither card and the
    // lift at x 300 hits "second".
    Rect& first = card(scene, "first", 100);
    card(scene, "second", 300);
    Group* layer = nullptr;
    if (change == "began on a layer that goes") {
      layer = &stage.add<Group>();
      layer->modal = true;
      card(*layer, "onLayer", 100);
    }
    // In the case with a layer from the start, "onLayer" covers "first" at the same place and
    // takes the "began" event.
    touch.dispatch(TouchPhase::began, 1, change == "began on nothing, then a layer comes and goes" ? 500 : 100, 200, 0);
    touch.takeStale(0);

    if (change == "the screen changes") ++screen;
    if (change == "what it began on goes, then a layer comes and goes") first.removeSelf();
    // In two of these cases there is no object left, or never was one, to compare the layer with.
    // A modal layer coming up takes the touch even so.
    if (change == "a modal layer comes and goes" || change == "a hidden modal layer" ||
        change == "what it began on goes, then a layer comes and goes" ||
        change == "began on nothing, then a layer comes and goes") {
      layer = &stage.systemLayer().add<Group>();
      layer->modal = true;
      layer->visible = change != "a hidden modal layer";
    }
    // Lies under the scene, so although it is modal it does not cover the card the touch began on.
    if (change == "a modal layer beneath it") beneath.add<Group>().modal = true;
    touch.takeStale(100);
    // A layer that came up after the touch was seen by the check just above and now leaves before
    // the lift. The layer the touch began on was still there at that check, so its loss can only
    // be noticed from the next event on.
    if (layer) layer->removeSelf();
    touch.dispatch(TouchPhase::moved, 1, 300, 200, 200);
    touch.dispatch(TouchPhase::ended, 1, 300, 200, 200);

    using Log = std::vector<std::string>;
    const std::string began = change == "began on a layer that goes"                      ? "onLayer began"
                              : change == "began on nothing, then a layer comes and goes" ? ""
                                                                                          : "first began";
    Log expected;
    if (!began.empty()) expected.push_back(began);
    // The finger has moved to x 300, so a touch that still counts acts on "second" and not on the
    // card where it began.
    if (c.acts) expected.insert(expected.end(), {"second moved", "second ended"});
    EXPECT_EQ(log, expected) << c.change;
    // Exactly one entry, although the end of the frame and two more events each had a chance to
    // report the touch.
    EXPECT_EQ(takenAway, c.acts ? std::vector<int>{} : std::vector<int>{1}) << c.change;
    // The next touch begins on what is shown now and acts as ever.
    log.clear();
    touch.dispatch(TouchPhase::began, 1, 300, 200, 300);
    touch.dispatch(TouchPhase::ended, 1, 300, 200, 300);
    EXPECT_EQ(log, (Log{"second began", "second ended"})) << c.change;
    stage.collectRemoved();
  }
}

// A captor whose screen goes hears "cancelled" once, outside everything, at the end of that frame
// or at the touch's next event, whichever comes first; another finger that began after the change
// is its own.
TEST(TouchScreens, ACaptorHearsCancelledOnceWhenItsScreenGoes) {
  // Held still, the first finger is taken by the check at the end of the frame; otherwise its own
  // "moved" event brings the cancel. The log must be the same either way.
  for (const bool heldStill : {true, false}) {
    Stage stage;
    TouchDispatcher touch{stage};
    std::uint64_t screen = 1;
    touch.setScreen([&] { return screen; });
    std::vector<std::string> log;
    Rect& button = stage.add<Rect>(100, 100);
    button.x = button.y = 200;
    button.touchHandler = [&](TouchEvent& e) {
      log.push_back(std::to_string(e.id) + " " + toString(e.phase) + (e.x == outsideEverything ? " outside" : ""));
      if (e.phase == TouchPhase::began) touch.capture(&button, e.id);
      return true;
    };
    touch.dispatch(TouchPhase::began, 1, 200, 200, 0);
    // Falls between the two fingers: touch 1 belongs to the old screen and touch 2 to the new one,
    // even though the same button captures both.
    ++screen;
    touch.dispatch(TouchPhase::began, 2, 200, 200, 0);
    if (heldStill) touch.takeStale(0);
    touch.dispatch(TouchPhase::moved, 1, 200, 200, 0);
    // Runs after touch 1 has been cancelled in either case. It must not send a second "cancelled",
    // and it must leave touch 2 captured so that its "ended" still arrives.
    touch.takeStale(0);
    touch.dispatch(TouchPhase::ended, 1, 200, 200, 0);
    touch.dispatch(TouchPhase::ended, 2, 200, 200, 0);
    using Log = std::vector<std::string>;
    EXPECT_EQ(log, (Log{"1 began", "2 began", "1 cancelled outside", "2 ended"})) << heldStill;
    EXPECT_EQ(touch.captor(1), nullptr);
  }
}

}  // namespace
}  // namespace platform
