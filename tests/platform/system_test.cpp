/*
 * Checks the system's requests and its alert against a real stage and touch dispatcher. The
 * fixture shows an alert, finds its parts in the display tree by name, and presses a button either
 * by label or by a tap at the button's centre. Results are read from three places: the indices
 * handed to the callback, the system's own log, and the operations sent to an observer. The tests
 * also hold the alert to its place above everything else, and check that no touch gets past it.
 */
#include "platform/system.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/touch.hpp"

namespace platform {
namespace {

// Searches depth first and returns the first match, or null. A child is compared before its own
// children are searched, and the group passed in is not itself compared.
DisplayObject* find(const Group& group, const std::string& name) {
  for (const auto& child : group.children()) {
    if (child->name == name) return child.get();
    if (auto* g = as<Group>(child.get())) {
      if (DisplayObject* found = find(*g, name)) return found;
    }
  }
  return nullptr;
}

std::vector<std::string> names(const Group& group) {
  std::vector<std::string> out;
  for (const auto& child : group.children()) out.push_back(child->name);
  return out;
}

// The system with the stage its alert is drawn on and the touches that reach it.
class SystemAlert : public ::testing::Test {
 protected:
  // The stage is declared first because the dispatcher and the system are both built on it, so it
  // must be created before them and destroyed after them.
  Stage stage;
  TouchDispatcher touch{stage};
  System system{stage};
  std::vector<int> pressed;
  std::vector<std::string> observed;
  // Kept as a member because dropping the Connection would end the observation. Being the last
  // field, it is also destroyed first, before the vector its closure writes to.
  Connection observing = system.observe([this](const SystemOp& op) { observed.push_back(op.op); });
  void show(const std::string& title = "Quit?") {
    system.showAlert(title, "Do you want to leave?", {"NO", "YES"}, [this](int i) { pressed.push_back(i); });
  }
  std::vector<std::string> ops() const {
    std::vector<std::string> out;
    // A button press reads "alertButton YES"; operations without a label give their bare name.
    for (const auto& op : system.log()) out.push_back(op.op + (op.label.empty() ? "" : " " + op.label));
    return out;
  }
  Point centreOf(const std::string& name) {
    DisplayObject* object = find(stage, name);
    EXPECT_NE(object, nullptr) << name;
    // A missing object has already failed the test above; returning the origin just avoids a null
    // dereference.
    if (!object) return {};
    Bounds b = object->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  void tap(Point p) {
    touch.dispatch(TouchPhase::began, 1, p.x, p.y, 0);
    touch.dispatch(TouchPhase::ended, 1, p.x, p.y, 0);
  }
  using Strings = std::vector<std::string>;
};

TEST_F(SystemAlert, UiRequestsAreRecordedAndObserved) {
  system.hideStatusBar();
  system.setUiMode(UiMode::immersiveSticky);
  system.setUiMode(UiMode::lowProfile);
  system.requestExit();
  EXPECT_TRUE(system.statusBarHidden());
  EXPECT_EQ(system.uiMode(), UiMode::lowProfile);
  EXPECT_TRUE(system.exitRequested());
  // Entry 0 is the hideStatusBar request, so the two mode changes are entries 1 and 2.
  EXPECT_EQ(system.log()[1].mode, "immersiveSticky");
  EXPECT_EQ(system.log()[2].mode, "lowProfile");
  EXPECT_EQ(observed, (Strings{"hideStatusBar", "uiMode", "uiMode", "exit"}));
}

TEST_F(SystemAlert, ShowingRecordsItAndDrawsAPanelAboveTheGame) {
  stage.add<Rect>(600, 1024);
  show();
  // Added after the alert, so it would cover the panel if the system layer did not stay last among
  // the stage's children.
  stage.add<Rect>(600, 1024).name = "added later";
  ASSERT_TRUE(system.alertShown());
  EXPECT_EQ(system.alertButtons(), (Strings{"NO", "YES"}));
  const SystemOp& op = system.log().back();
  EXPECT_EQ(op.op, "alert");
  EXPECT_EQ(op.title, "Quit?");
  EXPECT_EQ(op.message, "Do you want to leave?");
  EXPECT_EQ(op.buttons, (Strings{"NO", "YES"}));

  auto* panel = as<Group>(find(stage.systemLayer(), "alert"));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->modal);
  auto* title = as<Text>(find(*panel, "alertTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "Quit?");
  EXPECT_EQ(title->font, systemFont);
  EXPECT_LT(centreOf("alertButton:NO").x, centreOf("alertButton:YES").x);
  EXPECT_NEAR(centreOf("alertBox").x, 300, 1e-9);
  EXPECT_NEAR(centreOf("alertBox").y, 512, 1e-9);
  EXPECT_EQ(names(stage).back(), "systemLayer");
}

struct PressCase {
  const char* what;
  const char* button;
  bool byTouch;
  // Counted from one, in the order the labels were given: NO is 1 and YES is 2.
  int index;
};

class AlertPress : public SystemAlert, public ::testing::WithParamInterface<PressCase> {};

TEST_P(AlertPress, ReportsTheButtonFromOneAndCloses) {
  const PressCase& c = GetParam();
  show();
  // A Ref turns false once its object has been removed, so it shows that the panel left the tree
  // before collectRemoved ran.
  Ref<DisplayObject> panel(find(stage, "alert"));
  if (c.byTouch) {
    tap(centreOf(std::string("alertButton:") + c.button));
  } else {
    EXPECT_TRUE(system.pressAlertButton(c.button));
  }
  EXPECT_EQ(pressed, (std::vector<int>{c.index})) << c.what;
  EXPECT_FALSE(system.alertShown());
  EXPECT_FALSE(panel) << c.what;
  EXPECT_EQ(ops(), (Strings{"alert", std::string("alertButton ") + c.button})) << c.what;
  EXPECT_EQ(observed, (Strings{"alert", "alertButton"}));
  EXPECT_FALSE(system.pressAlertButton(c.button));  // nothing is up any more
  stage.collectRemoved();
}

INSTANTIATE_TEST_SUITE_P(Buttons, AlertPress,
                         ::testing::Values(PressCase{"label NO", "NO", false, 1},
                                           PressCase{"label YES", "YES", false, 2}, PressCase{"tap NO", "NO", true, 1},
                                           PressCase{"tap YES", "YES", true, 2}));

TEST_F(SystemAlert, ATouchMustBeginAndEndOnTheButton) {
  show();
  Point yes = centreOf("alertButton:YES");
  touch.dispatch(TouchPhase::began, 1, yes.x, yes.y, 0);
  touch.dispatch(TouchPhase::ended, 1, 10, 10, 0);  // slid off
  touch.dispatch(TouchPhase::began, 1, 10, 10, 0);
  touch.dispatch(TouchPhase::ended, 1, yes.x, yes.y, 0);  // slid on
  EXPECT_TRUE(system.alertShown());
  EXPECT_TRUE(pressed.empty());
  // An unknown label is refused with false even though an alert is up.
  EXPECT_FALSE(system.pressAlertButton("MAYBE"));
}

TEST_F(SystemAlert, ClosingReportsNothingAndRemovesThePanel) {
  // With no alert up, neither this press nor the close after it may leave an entry in the log, as
  // the final list of two operations confirms.
  EXPECT_FALSE(system.pressAlertButton("YES"));
  system.closeAlert();  // nothing up: nothing recorded
  show();
  system.closeAlert();
  EXPECT_FALSE(system.alertShown());
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(find(stage, "alert"), nullptr);
  EXPECT_EQ(ops(), (Strings{"alert", "alertClosed"}));
}

TEST_F(SystemAlert, ANewAlertReplacesTheOldOneSilently) {
  std::vector<std::string> calls;
  system.showAlert("first", "", {"OK"}, [&](int) { calls.emplace_back("first"); });
  system.showAlert("second", "", {"OK"}, [&](int i) { calls.push_back("second " + std::to_string(i)); });
  // The first alert's panel must go at once, without a call to its callback and without an
  // "alertClosed" entry.
  EXPECT_EQ(stage.alertLayer().numChildren(), 1u);
  EXPECT_EQ(as<Text>(find(stage, "alertTitle"))->text, "second");
  tap(centreOf("alertButton:OK"));
  EXPECT_EQ(calls, (Strings{"second 1"}));
  EXPECT_EQ(ops(), (Strings{"alert", "alert", "alertButton OK"}));
}

TEST_F(SystemAlert, TheCallbackMayShowTheNextAlert) {
  // The old alert must be finished with before its callback runs; closing it afterwards would take
  // the new one down.
  system.showAlert("one", "", {"NEXT"}, [&](int) { show("two"); });
  tap(centreOf("alertButton:NEXT"));
  ASSERT_TRUE(system.alertShown());
  EXPECT_EQ(as<Text>(find(stage, "alertTitle"))->text, "two");
  EXPECT_TRUE(system.pressAlertButton("YES"));
  EXPECT_EQ(pressed, (std::vector<int>{2}));
}

TEST_F(SystemAlert, NoTouchReachesTheGameWhileItIsUp) {
  int gameTouches = 0;
  // Rects are centred on their position, so this one spans x -700 to 1300 and y -988 to 2012,
  // which takes in all the points tapped below.
  Rect& game = stage.add<Rect>(2000, 3000);
  game.x = 300;
  game.y = 512;
  game.touchHandler = [&](TouchEvent&) { return ++gameTouches > 0; };
  show();
  for (Point p : {Point{300, 512}, Point{5, 5}, Point{-150, 1100}, centreOf("alertTitle")}) tap(p);
  EXPECT_EQ(gameTouches, 0);
  system.closeAlert();
  tap({5, 5});
  // One tap is two events, began and ended.
  EXPECT_EQ(gameTouches, 2);
}

}  // namespace

namespace {

// A panel the engine puts up later (an advert) never covers the alert.
TEST_F(SystemAlert, StaysAbovePanelsAddedAfterIt) {
  // Hides the fixture's vector of the same name; the callback below fills this one.
  std::vector<int> pressed;
  system.showAlert("EXIT", "ARE YOU SURE?", {"NO", "YES"}, [&](int i) { pressed.push_back(i); });
  Group& panel = stage.systemLayer().add<Group>();
  panel.modal = true;
  Rect& cover = panel.add<Rect>(10000, 10000);
  cover.touchHandler = [](TouchEvent&) { return true; };
  // The last child is the top-most, so the alert layer must still come after the panel just added.
  // Otherwise `cover`, which accepts any touch, would take the tap meant for YES.
  EXPECT_EQ(&stage.systemLayer().child(stage.systemLayer().numChildren() - 1), &stage.alertLayer());
  tap(centreOf("alertButton:YES"));
  EXPECT_EQ(pressed, (std::vector<int>{2}));
}

}  // namespace
}  // namespace platform
