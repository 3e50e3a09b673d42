#include "platform/focus.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform/system.hpp"

namespace platform {
namespace {

using Log = std::vector<std::string>;

// A board of focusable squares that write down the touches they hear, on the real engine.
class Focus : public test::EngineTest {
 protected:
  std::vector<std::string> got;

  // Returning true from the handler takes the touch. The handler writes to the fixture's log, so a
  // test sees a key press as the same began and ended phases a finger would give.
  Rect& target(Group& parent, const std::string& name, double x, double y, double size = 60) {
    Rect& r = parent.add<Rect>(size, size);
    r.name = name;
    r.x = x;
    r.y = y;
    r.focusable = true;
    r.touchHandler = [this](TouchEvent& e) {
      got.push_back(e.target->name + " " + toString(e.phase) + " " + std::to_string(e.id));
      return true;
    };
    return r;
  }
  // Three across, two down: a b c over d e f.
  void grid() {
    // The columns stand at 150, 300 and 450 and the rows at 300 and 500, so neighbours in a row
    // are closer than those in a column.
    const char* names[] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) {
      const int column = i % 3;
      const int row = i / 3;
      target(app.stage(), names[i], 150 + 150.0 * column, 300 + 200.0 * row);
    }
  }
  // Down and up both go out before the single step, so a test that needs to look in between has to
  // send the keys itself.
  void press(const std::string& key) {
    runner.key(key, KeyPhase::down);
    runner.key(key, KeyPhase::up);
    runner.step();
  }
  void keys(const std::vector<std::string>& names) {
    for (const auto& k : names) press(k);
  }
  std::string focused() const {
    DisplayObject* f = app.keyFocus().focused();
    return f ? f->name : "";
  }
  // Lists the objects the keys can reach at this moment, in the order tab visits them.
  std::vector<std::string> order() const {
    std::vector<std::string> out;
    for (auto* o : app.keyFocus().targets()) out.push_back(o->name);
    return out;
  }
  // Finds the ring by its name and says only that it exists. Whether it can be seen is for
  // ringShown to tell.
  const Group* ring() const {
    for (const auto& c : app.stage().alertLayer().children())
      if (c->name == "focusRing") return as<Group>(c.get());
    return nullptr;
  }
};

struct Walk {
  const char* what;
  std::vector<std::string> keys;
  std::string ends;
};

TEST_F(Focus, KeysWalkTheBoard) {
  // The first key of each walk merely shows the ring on "a", so a walk makes one move fewer than
  // it has keys. Right, right, down goes a, b, e; seven tabs make six moves, through f and back to
  // a.
  const Walk walks[] = {
      {"the first key only shows the ring, on the first target", {"right"}, "a"},
      {"right and down go to the neighbour", {"right", "right", "down"}, "e"},
      {"no wrap at an edge", {"left", "left", "up"}, "a"},
      {"up from the lower row", {"down", "down", "right", "up"}, "b"},
      {"tab in reading order", {"tab", "tab", "tab", "tab"}, "d"},
      {"tab wraps round", {"tab", "tab", "tab", "tab", "tab", "tab", "tab"}, "a"},
  };
  grid();
  for (const auto& w : walks) {
    SCOPED_TRACE(w.what);
    runner.tap(5, 5);  // a touch hides the ring; the next key shows it where it was
    runner.step();
    // Start each walk from "a".
    while (!focused().empty() && focused() != "a") press("tab");
    // Going back to "a" may have left the ring showing, and then the first key would already move.
    // The point 5, 5 is clear of all the squares, so the tap hides the ring and nothing more.
    runner.tap(5, 5);
    runner.step();
    keys(w.keys);
    EXPECT_EQ(focused(), w.ends);
  }
}

// A board after a matched pair is gone: three by three, the middle one missing. Straight on
// across the gap is nearer than the slanted neighbours beside it.
TEST_F(Focus, ArrowsGoStraightOnAcrossAGap) {
  const char* names[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  Rect* middle = nullptr;
  for (int i = 0; i < 9; ++i) {
    const int column = i % 3;
    const int row = i / 3;
    Rect& r = target(app.stage(), names[i], 150 + 150.0 * column, 300 + 200.0 * row);
    if (i == 4) middle = &r;
  }
  middle->removeSelf();
  runner.step();
  ASSERT_EQ(order(), (Log{"a", "b", "c", "d", "f", "g", "h", "i"}));
  struct Move {
    const char* what;
    std::string from;
    std::string key;
    std::string ends;
  };
  const Move moves[] = {
      {"right across the gap in a row", "d", "right", "f"},
      {"left across the gap in a row", "f", "left", "d"},
      {"down across the gap in a column", "b", "down", "h"},
      {"up across the gap in a column", "h", "up", "b"},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.what);
    for (int i = 0; i < 10 && focused() != m.from; ++i) press("tab");
    ASSERT_EQ(focused(), m.from);
    press(m.key);
    EXPECT_EQ(focused(), m.ends);
  }
}

TEST_F(Focus, ShiftTabGoesBackAndWrapsRound) {
  grid();
  press("tab");  // shows the ring on a
  // Shift stays down over both tabs: the first goes from a round to f, the second on to e. Once it
  // is released, tab goes forward again.
  runner.key("shift", KeyPhase::down);
  press("tab");
  EXPECT_EQ(focused(), "f");
  press("tab");
  EXPECT_EQ(focused(), "e");
  runner.key("shift", KeyPhase::up);
  press("tab");
  EXPECT_EQ(focused(), "f");
}

TEST_F(Focus, ReadingOrderTakesRowsByLevelNotByExactHeight) {
  // A row whose objects sit a little higher or lower still reads left to right.
  target(app.stage(), "right", 400, 205);
  // The lowest of the three, yet first in its row. Sorting by exact height would give middle,
  // right, left, whereas the heights 200 to 215 overlap and count as one level.
  target(app.stage(), "left", 100, 215);
  target(app.stage(), "middle", 250, 200);
  target(app.stage(), "below", 100, 400);
  EXPECT_EQ(order(), (Log{"left", "middle", "right", "below"}));
}

TEST_F(Focus, EnterAndSpacePressAsATap) {
  grid();
  press("right");
  press("right");
  got.clear();
  // The key is held over a step to show that the touch begins when it goes down and does not wait
  // for the release.
  runner.key("enter", KeyPhase::down);
  runner.step();
  EXPECT_EQ(got, (Log{"b began 0"}));
  runner.key("space", KeyPhase::down);  // a second key while one is down presses nothing
  runner.key("space", KeyPhase::up);
  runner.key("right", KeyPhase::down);  // the ring moves, the press stays where it began
  runner.key("enter", KeyPhase::up);
  runner.step();
  EXPECT_EQ(got, (Log{"b began 0", "b ended 0"}));
  EXPECT_EQ(focused(), "c");
  got.clear();
  press("space");
  EXPECT_EQ(got, (Log{"c began 0", "c ended 0"}));
}

TEST_F(Focus, TheRingShowsOnlyOnceAKeyIsUsedAndATouchHidesIt) {
  grid();
  runner.step(3);
  EXPECT_EQ(ring(), nullptr);
  press("enter");  // shows the ring, presses nothing yet
  EXPECT_TRUE(got.empty());
  ASSERT_NE(ring(), nullptr);
  EXPECT_TRUE(app.keyFocus().ringShown());
  // Well away from the squares, so that hiding the ring is the tap's only effect.
  runner.tap(600, 900);
  runner.step();
  EXPECT_FALSE(app.keyFocus().ringShown());
  press("down");  // back where it was, not moved
  EXPECT_TRUE(app.keyFocus().ringShown());
  EXPECT_EQ(focused(), "a");
}

TEST_F(Focus, TheRingFramesItsObjectAboveEverything) {
  grid();
  press("tab");
  app.system().showAlert("EXIT", "ARE YOU SURE?", {"NO", "YES"}, [](int) {});
  runner.step();
  press("right");
  const auto& layer = app.stage().alertLayer();
  ASSERT_NE(ring(), nullptr);
  // The ring existed before the alert opened, so it has to be brought to the front again to end up
  // as the last child.
  EXPECT_EQ(&layer.child(layer.numChildren() - 1), ring());
  const Bounds button = app.keyFocus().focused()->contentBounds();
  const Bounds frame = ring()->contentBounds();
  EXPECT_LT(frame.xMin, button.xMin);
  EXPECT_GT(frame.xMax, button.xMax);
  EXPECT_LT(frame.yMin, button.yMin);
  EXPECT_GT(frame.yMax, button.yMax);
}

TEST_F(Focus, WhatIsCoveredOrOffScreenIsNoTarget) {
  grid();
  Rect& lid = app.stage().add<Rect>(80, 80);  // hears touches and lies over "a"
  lid.x = 150;
  lid.y = 300;
  // The handler is what makes the lid cover "a", as it would take the touch. The lid is not
  // focusable, so it does not appear in the list itself.
  lid.touchHandler = [](TouchEvent&) { return true; };
  target(app.stage(), "away", -400, 300);
  Rect& hidden = target(app.stage(), "hidden", 300, 800);
  hidden.visible = false;
  EXPECT_EQ(order(), (Log{"b", "c", "d", "e", "f"}));
}

TEST_F(Focus, AModalLayerKeepsTheKeysAndGivesThemBackWhenItGoes) {
  grid();
  keys({"tab", "tab"});
  ASSERT_EQ(focused(), "b");
  Group& layer = app.stage().add<Group>();
  layer.modal = true;
  target(layer, "ok", 300, 700);
  // The step lets the engine notice the new layer. The ring hides, and the squares underneath drop
  // out of the targets while the layer is there.
  runner.step();
  EXPECT_FALSE(app.keyFocus().ringShown());
  EXPECT_EQ(order(), (Log{"ok"}));
  press("left");  // the first key over a layer shows its first button
  EXPECT_EQ(focused(), "ok");
  got.clear();
  press("enter");
  EXPECT_EQ(got, (Log{"ok began 0", "ok ended 0"}));
  layer.removeSelf();
  runner.step();
  // The focus from before the layer comes back together with the ring, without another key.
  EXPECT_EQ(focused(), "b");
  EXPECT_TRUE(app.keyFocus().ringShown());
}

TEST_F(Focus, WhenItsObjectGoesTheRingMovesToTheNearest) {
  grid();
  keys({"tab", "right", "right", "down"});
  ASSERT_EQ(focused(), "f");
  // From f at 450, 500 the square e is 150 away and c is 200, so e is the nearest.
  app.keyFocus().focused()->removeSelf();
  runner.step();
  EXPECT_EQ(focused(), "e");
  EXPECT_TRUE(app.keyFocus().ringShown());
}

TEST_F(Focus, AKeyWhileNothingCanTakeTheRingBringsItWithTheNextScreen) {
  Rect& shield = app.stage().add<Rect>(10000, 10000);  // as while a screen slides in
  shield.touchHandler = [](TouchEvent&) { return true; };
  grid();
  // The board was added after the shield, which therefore has to be raised to cover it.
  app.stage().toFront(shield);
  // No square can take the focus yet, but the key is remembered: once the shield is gone, a step
  // alone shows the ring.
  press("down");
  EXPECT_FALSE(app.keyFocus().ringShown());
  shield.removeSelf();
  runner.step();
  EXPECT_EQ(focused(), "a");
  EXPECT_TRUE(app.keyFocus().ringShown());
}

TEST_F(Focus, OtherKeysDoNothing) {
  grid();
  // The key "a" shares its name with a square and must still not focus it.
  keys({"a", "volumeup", "f1", "back"});
  EXPECT_EQ(focused(), "");
  EXPECT_EQ(ring(), nullptr);
}

}  // namespace
}  // namespace platform
