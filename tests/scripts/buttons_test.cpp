/*
 * Plays scripted touches on push and toggle buttons in a headless application and checks what each
 * touch leaves behind: the look, the selected state, the listener calls and the capture of the
 * finger. The table tests build a fresh Rig for each row, run its steps one frame at a time and
 * compare the result with the row. The Rig's listener notes the button's state at the moment of
 * the call, so the tests can tell whether the button had already changed by then. The later tests
 * cover defaults and options, toggling from code, and how long a button lives.
 */
#include <gtest/gtest.h>

#include "harness.hpp"

namespace quilbo {
namespace {

using platform::TouchPhase;
using testing::Harness;

// One touch of a script; Rig::run turns the letter into a point and plays the phase there.
struct Step {
  TouchPhase phase;
  char where;  // 'i' inside, 'o' outside, 'e' on the corner of the rectangle
};

// A button at the default place (250..350 by 492..532) over a background that counts what reaches it.
struct Rig {
  // The background goes on the stage before any button, so a button made later lies above it. Its
  // handler captures this, so a Rig must stay where it was built.
  Rig() {
    // Placed by its centre, it spans -700..1300 by -988..2012 and so lies under both the inside
    // and the outside points that run uses.
    auto& bg = h.app.stage().add<platform::Rect>(2000, 3000);
    bg.x = 300;
    bg.y = 512;
    bg.touchHandler = [this](platform::TouchEvent&) {
      ++reachedBackground;
      return true;
    };
  }
  // Builds a B with the recording listener. The null parent and the two empty positions leave the
  // defaults in force, which put the button on the stage at 300, 512, where the points in run
  // expect it.
  template <class B>
  std::shared_ptr<B> make() {
    auto b = B::create(h.app, nullptr, {}, {}, "OK", [this](PushButton& button, const platform::TouchEvent& e) {
      ++calls;
      // Read during the call, not after it: this is how the tests see that the state and the look
      // were settled before the listener ran.
      selectedInListener = button.isSelected();
      lookInListener = button.selRect->visible;
      lastPhase = e.phase;
    });
    return b;
  }
  // Runs one frame after each touch, so a step is finished before the next one begins. The id
  // names the finger; calls with different ids can interleave two fingers.
  void run(const std::vector<Step>& steps, int id = 1) {
    for (const auto& s : steps) {
      // 'i' gives 300, 512, the button's centre; 'e' gives 350, 532, its bottom right corner; 'o'
      // gives 300, 800, which is 268 below its bottom edge but still on the background.
      const double x = s.where == 'o' ? 300 : s.where == 'e' ? 350 : 300;
      const double y = s.where == 'o' ? 800 : s.where == 'e' ? 532 : 512;
      h.runner.touch(s.phase, x, y, id);
      h.runner.step();
    }
  }
  Harness h;
  // Counts touches of every phase, not just beginnings.
  int reachedBackground = 0;
  int calls = 0;
  bool selectedInListener = false;
  bool lookInListener = false;
  TouchPhase lastPhase = TouchPhase::began;
};

// Checks both rectangles, so a button that shows both or neither has neither look.
bool selectedLook(const PushButton& b) { return b.selRect->visible && !b.unselRect->visible; }
bool unselectedLook(const PushButton& b) { return !b.selRect->visible && b.unselRect->visible; }

// The fields after the steps are what must hold once the last step has run, not along the way.
struct PushRow {
  const char* name;
  std::vector<Step> steps;
  bool lookSelected;
  bool selected;
  int calls;
  bool captured;
  int reachedBackground;
};

// The look follows the finger while the selected state does not: after a move outside the button
// looks unselected but is still selected and still holds the finger. A cancel counts like a lift,
// calling the listener if it comes inside, and the corner counts as inside. A touch that began
// elsewhere and lifts over the button does nothing to it, and the background count stays at the 1
// from its beginning.
TEST(PushButtonTest, StateTableRowByRow) {
  const TouchPhase b = TouchPhase::began, m = TouchPhase::moved, e = TouchPhase::ended, c = TouchPhase::cancelled;
  const PushRow rows[] = {
      {"at rest, began on the button", {{b, 'i'}}, true, true, 0, true, 0},
      {"at rest, moved over it", {{m, 'i'}}, false, false, 0, false, 0},
      {"at rest, lifted over it after beginning elsewhere", {{b, 'o'}, {e, 'i'}}, false, false, 0, false, 1},
      {"at rest, cancelled over it after beginning elsewhere", {{b, 'o'}, {c, 'i'}}, false, false, 0, false, 1},
      {"pressed, moved inside", {{b, 'i'}, {m, 'i'}}, true, true, 0, true, 0},
      {"pressed, moved outside", {{b, 'i'}, {m, 'o'}}, false, true, 0, true, 0},
      {"pressed, moved out and back", {{b, 'i'}, {m, 'o'}, {m, 'i'}}, true, true, 0, true, 0},
      {"pressed, ended inside", {{b, 'i'}, {e, 'i'}}, false, false, 1, false, 0},
      {"pressed, cancelled inside", {{b, 'i'}, {c, 'i'}}, false, false, 1, false, 0},
      {"pressed, ended on the edge", {{b, 'i'}, {e, 'e'}}, false, false, 1, false, 0},
      {"pressed, ended outside", {{b, 'i'}, {m, 'o'}, {e, 'o'}}, false, false, 0, false, 0},
      {"pressed, cancelled outside", {{b, 'i'}, {c, 'o'}}, false, false, 0, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new application for each row, so no capture or count carries over from the row before.
    Rig rig;
    auto button = rig.make<PushButton>();
    rig.run(row.steps);
    EXPECT_EQ(selectedLook(*button), row.lookSelected);
    EXPECT_EQ(unselectedLook(*button), !row.lookSelected);
    EXPECT_EQ(button->isSelected(), row.selected);
    EXPECT_EQ(button->isFocus, row.captured);
    EXPECT_EQ(rig.calls, row.calls);
    // The captor is the unselected rectangle even while it is hidden, since the selected one has
    // no touch handler. The button's own isFocus and the application's record of the captor must
    // agree.
    EXPECT_EQ(rig.h.app.touch().captor(1) == button->unselRect.get(), row.captured);
    EXPECT_EQ(rig.reachedBackground, row.reachedBackground);
    // Both notes start out false, so they say something only when the listener has been called.
    if (row.calls) {
      EXPECT_FALSE(rig.selectedInListener) << "the listener finds the button at rest";
      EXPECT_FALSE(rig.lookInListener);
    }
  }
}

// Expectations are relative to the starting state, so one table serves a button that starts off
// and one that starts on.
struct ToggleRow {
  const char* name;
  std::vector<Step> steps;
  bool lookOpposite;  // the look of the opposite of the starting state
  bool flipped;       // `selected` ended opposite to the starting state
  int calls;
  bool captured;
};

// Pressing shows the opposite look at once, but the state flips only when the touch finishes
// inside or on the edge. Moving out brings back the starting look, and finishing there leaves the
// state as it was.
TEST(ToggleButtonTest, StateTableRowByRowFromOffAndOn) {
  const TouchPhase b = TouchPhase::began, m = TouchPhase::moved, e = TouchPhase::ended, c = TouchPhase::cancelled;
  const ToggleRow rows[] = {
      {"at rest, began on the button", {{b, 'i'}}, true, false, 0, true},
      {"at rest, moved over it", {{m, 'i'}}, false, false, 0, false},
      {"at rest, lifted over it after beginning elsewhere", {{b, 'o'}, {e, 'i'}}, false, false, 0, false},
      {"pressing, moved inside", {{b, 'i'}, {m, 'i'}}, true, false, 0, true},
      {"pressing, moved outside", {{b, 'i'}, {m, 'o'}}, false, false, 0, true},
      {"pressing, moved out and back", {{b, 'i'}, {m, 'o'}, {m, 'i'}}, true, false, 0, true},
      {"pressing, ended inside", {{b, 'i'}, {e, 'i'}}, true, true, 1, false},
      {"pressing, cancelled inside", {{b, 'i'}, {c, 'i'}}, true, true, 1, false},
      {"pressing, ended on the edge", {{b, 'i'}, {e, 'e'}}, true, true, 1, false},
      {"pressing, ended outside", {{b, 'i'}, {m, 'o'}, {e, 'o'}}, false, false, 0, false},
      {"pressing, cancelled outside", {{b, 'i'}, {c, 'o'}}, false, false, 0, false},
  };
  for (bool startOn : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(startOn ? "on: " : "off: ") + row.name);
      Rig rig;
      auto button = rig.make<ToggleButton>();
      EXPECT_FALSE(button->isSelected()) << "built off";
      if (startOn) {
        // Turned on by a real press, which also calls the listener; the count is then cleared so
        // that it covers the row's own steps alone.
        rig.run({{b, 'i'}, {e, 'i'}});
        ASSERT_TRUE(button->isSelected());
        ASSERT_FALSE(button->unselRect->visible) << "on: only the selected rectangle shows";
        rig.calls = 0;
      }
      rig.run(row.steps);
      const bool s = startOn;
      // For example, starting on and pressed with a move inside: s is true and lookOpposite is
      // true, so the unselected look is expected although isSelected() still gives true.
      const bool expectLook = row.lookOpposite ? !s : s;
      EXPECT_EQ(selectedLook(*button), expectLook);
      EXPECT_EQ(unselectedLook(*button), !expectLook);
      EXPECT_EQ(button->isSelected(), row.flipped ? !s : s);
      EXPECT_EQ(rig.calls, row.calls);
      EXPECT_EQ(rig.h.app.touch().captor(1) == button->unselRect.get(), row.captured);
      // Only a touch that begins outside reaches the background. One that begins on the button and
      // moves out stays captured, so it adds nothing.
      EXPECT_EQ(rig.reachedBackground, row.steps.front().where == 'o' ? 1 : 0);
      if (row.calls) {
        EXPECT_EQ(rig.selectedInListener, !s) << "the listener reads the new state";
        EXPECT_EQ(rig.lookInListener, !s);
      }
    }
  }
}

// A press calls the listener in both directions, unlike toggle(), which calls it only when turning
// on.
TEST(ToggleButtonTest, TwoCompletedPressesTurnItOnThenOffCallingEachTime) {
  Rig rig;
  auto button = rig.make<ToggleButton>();
  const TouchPhase b = TouchPhase::began, e = TouchPhase::ended;
  rig.run({{b, 'i'}, {e, 'i'}});
  EXPECT_TRUE(rig.selectedInListener);
  rig.run({{b, 'i'}, {e, 'i'}});
  EXPECT_FALSE(rig.selectedInListener);
  EXPECT_EQ(rig.calls, 2);
  EXPECT_FALSE(button->isSelected());
}

// Both fingers begin on the button and the first lifts first. That lift completes the press, so
// the second lift must add no call, yet it must still let go of finger 2.
TEST(PushButtonTest, SecondFingerOnAPressedButtonLeavesNoCaptureBehind) {
  Rig rig;
  auto button = rig.make<PushButton>();
  rig.run({{TouchPhase::began, 'i'}}, 1);
  rig.run({{TouchPhase::began, 'i'}}, 2);
  rig.run({{TouchPhase::ended, 'i'}}, 1);
  rig.run({{TouchPhase::ended, 'i'}}, 2);
  EXPECT_EQ(rig.calls, 1);
  EXPECT_EQ(rig.h.app.touch().captor(2), nullptr);
  // A capture left on finger 2 would draw this touch to the button and leave the count at 0.
  rig.run({{TouchPhase::began, 'o'}}, 2);
  EXPECT_EQ(rig.reachedBackground, 1) << "a later touch with the same id is not sent to the button";
}

TEST(PushButtonTest, DefaultsWhenBuiltWithNothing) {
  Harness h;
  auto b = PushButton::create(h.app);
  EXPECT_EQ(b->x, 300);
  EXPECT_EQ(b->y, 512);
  EXPECT_EQ(b->width, 100);
  EXPECT_EQ(b->height, 40);
  EXPECT_EQ(b->selFill, (platform::Color{204, 204, 204}));
  EXPECT_EQ(b->unselFill, (platform::Color{127.5, 127.5, 127.5}));
  EXPECT_EQ(b->selStroke, (platform::Color{255, 255, 255}));
  EXPECT_EQ(b->unselStroke, (platform::Color{204, 204, 204}));
  EXPECT_EQ(b->strokeWidth, 2);
  EXPECT_EQ(b->labelColor, (platform::Color{0, 0, 0}));
  EXPECT_EQ(b->labelSize, 14);
  EXPECT_EQ(b->labelFont, "DroidSans-Bold.ttf");
  EXPECT_EQ(b->getText(), "");
  EXPECT_FALSE(b->isSelected());
  // An assertion that ends the test, because the lines below dereference all three.
  ASSERT_TRUE(b->unselRect && b->selRect && b->label);
  EXPECT_EQ(b->unselRect->parent(), &h.app.stage());
  // Drawn in this order, each above the one before.
  auto& stage = h.app.stage();
  // The stage's children are listed in drawing order, so a smaller index means further back.
  std::vector<platform::DisplayObject*> order;
  for (const auto& c : stage.children()) order.push_back(c.get());
  auto pos = [&](platform::DisplayObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
  EXPECT_LT(pos(b->unselRect.get()), pos(b->selRect.get()));
  EXPECT_LT(pos(b->selRect.get()), pos(b->label.get()));
  const platform::Rect& u = *b->unselRect;
  EXPECT_EQ(u.x, 300);
  EXPECT_EQ(u.y, 512);
  EXPECT_EQ(u.width, 100);
  EXPECT_EQ(u.height, 40);
  EXPECT_EQ(u.fill, platform::Fill(platform::Color{127.5, 127.5, 127.5}));
  EXPECT_EQ(u.stroke, (platform::Color{204, 204, 204}));
  EXPECT_EQ(u.strokeWidth, 2);
  EXPECT_EQ(b->selRect->fill, platform::Fill(platform::Color{204, 204, 204}));
  EXPECT_EQ(b->selRect->stroke, (platform::Color{255, 255, 255}));
  EXPECT_FALSE(b->selRect->visible);
  EXPECT_FALSE(static_cast<bool>(b->selRect->touchHandler)) << "touches go through to the unselected rectangle";
  EXPECT_FALSE(static_cast<bool>(b->label->touchHandler));
  EXPECT_EQ(b->label->text, "");
  EXPECT_EQ(b->label->font, "DroidSans-Bold.ttf");
  EXPECT_EQ(b->label->size, 14);
  EXPECT_EQ(b->label->align, platform::TextAlign::center);
}

TEST(PushButtonTest, OptionsWinOverPositionalValuesAndDefaults) {
  Harness h;
  auto& parent = h.app.stage().add<platform::Group>();
  ButtonOptions o;
  o.y = 99;
  o.width = 250;
  o.labelSize = 28;
  o.labelColor = platform::Color{1, 15, 42};
  o.unselStroke = platform::Color{0, 0, 0};
  // y is given twice, as 20 by position and 99 in the options, and 99 wins. x is given by position
  // alone and stays 10, while the height is given nowhere and falls back to 40.
  auto b = PushButton::create(h.app, &parent, 10, 20, "Go", {}, o);
  EXPECT_EQ(b->x, 10);
  EXPECT_EQ(b->y, 99);
  EXPECT_EQ(b->width, 250);
  EXPECT_EQ(b->height, 40);
  EXPECT_EQ(b->unselRect->parent(), &parent);
  EXPECT_EQ(b->unselRect->y, 99);
  EXPECT_EQ(b->unselRect->width, 250);
  EXPECT_EQ(b->unselRect->stroke, (platform::Color{0, 0, 0}));
  EXPECT_EQ(b->label->text, "Go");
  EXPECT_EQ(b->label->size, 28);
  EXPECT_EQ(b->label->color, (platform::Color{1, 15, 42}));
}

TEST(PushButtonTest, EveryButtonHasItsOwnColours) {
  Harness h;
  auto a = PushButton::create(h.app);
  auto b = ToggleButton::create(h.app);
  // Changes one button's colours in place; neither the other button nor the defaults held by
  // either class may share them.
  a->selFill.r = 0;
  a->labelColor.g = 200;
  EXPECT_EQ(b->selFill, (platform::Color{204, 204, 204}));
  EXPECT_EQ(b->labelColor, (platform::Color{0, 0, 0}));
  EXPECT_EQ(loadPushButtonClass(h.app).defaults.selFill, (platform::Color{204, 204, 204}));
  EXPECT_EQ(loadToggleButtonClass(h.app).defaults.selFill, (platform::Color{204, 204, 204}));
}

TEST(PushButtonTest, LabelFontIsGameFont2AsItStoodWhenTheClassWasDefined) {
  // A bare runner instead of the Harness, whose constructor already loads both button classes and
  // would fix the font before this test could set it.
  platform::headless::Runner runner;
  auto& app = runner.app();
  shared(app).gameFont2 = "First.ttf";
  loadPushButtonClass(app);
  loadToggleButtonClass(app);
  shared(app).gameFont2 = "Later.ttf";
  EXPECT_EQ(PushButton::create(app)->label->font, "First.ttf");
  EXPECT_EQ(ToggleButton::create(app)->label->font, "First.ttf");
}

TEST(PushButtonTest, ToggleWithAndWithoutTheSilentFlag) {
  Rig rig;
  auto button = rig.make<ToggleButton>();
  // Moves the clock off its start, so that a time left at zero in the event could not pass for
  // now().
  rig.h.runner.runFor(1000);

  // True is the silent flag: the button changes its state and look without a call.
  button->toggle(true);
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(selectedLook(*button));
  EXPECT_EQ(rig.calls, 0);

  button->toggle(true);
  EXPECT_FALSE(button->isSelected());
  EXPECT_TRUE(unselectedLook(*button));

  platform::TouchEvent seen;
  button->listener = [&](PushButton& b, const platform::TouchEvent& e) {
    ++rig.calls;
    seen = e;
    EXPECT_TRUE(b.isSelected());
  };
  // Without a touch to pass on, toggle makes up an event that looks like a lift at the button's
  // centre, with its unselected rectangle as the target and the current time.
  button->toggle();
  EXPECT_EQ(rig.calls, 1);
  EXPECT_EQ(seen.phase, TouchPhase::ended);
  EXPECT_EQ(seen.target, button->unselRect.get());
  EXPECT_EQ(seen.x, 300);
  EXPECT_EQ(seen.y, 512);
  EXPECT_DOUBLE_EQ(seen.time, rig.h.app.now());

  button->toggle();  // turning off calls nobody
  EXPECT_EQ(rig.calls, 1);
  EXPECT_FALSE(button->isSelected());
  EXPECT_TRUE(unselectedLook(*button));
}

TEST(PushButtonTest, SetTextShowsTheNewLabel) {
  Harness h;
  auto b = PushButton::create(h.app, nullptr, {}, {}, "Old");
  b->setText("New");
  EXPECT_EQ(b->getText(), "New");
  EXPECT_EQ(b->label->text, "New");
}

TEST(PushButtonTest, WithoutAListenerAPressOnlyChangesTheButton) {
  Rig rig;
  // Made directly, since Rig::make would give it a listener.
  auto button = ToggleButton::create(rig.h.app);
  rig.run({{TouchPhase::began, 'i'}, {TouchPhase::ended, 'i'}});
  EXPECT_TRUE(button->isSelected());
}

TEST(PushButtonTest, LivesAsLongAsItsDisplayObjects) {
  Rig rig;
  auto& group = rig.h.app.stage().add<platform::Group>();
  // The shared pointer from create is gone at the end of this statement, so from here on only the
  // display objects can keep the button alive.
  std::weak_ptr<PushButton> weak =
      PushButton::create(rig.h.app, &group, {}, {}, "", [&](PushButton&, auto&) { ++rig.calls; });
  ASSERT_FALSE(weak.expired()) << "held by its own rectangle";
  rig.run({{TouchPhase::began, 'i'}, {TouchPhase::ended, 'i'}});
  EXPECT_EQ(rig.calls, 1);
  // Removing the group takes away the last holder; one frame is run before the button is expected
  // to be gone.
  group.removeSelf();
  rig.h.runner.step();
  EXPECT_TRUE(weak.expired());
}

TEST(PushButtonTest, ListenerMayRemoveTheButton) {
  // Through a press, and through toggle between frames, where a collection frees removed objects at once.
  for (bool byToggle : {false, true}) {
    SCOPED_TRACE(byToggle ? "toggle" : "press");
    Rig rig;
    auto& group = rig.h.app.stage().add<platform::Group>();
    std::weak_ptr<PushButton> weak = PushButton::create(rig.h.app, &group, {}, {}, "", [&](PushButton& b, auto&) {
      // Removes and collects the button's own group during the call, then uses the button. It must
      // therefore stay alive until its listener returns, whatever happens to its rectangles.
      group.removeSelf();
      rig.h.app.collect();
      b.setText("still here");
    });
    // A plain pointer, so that the test does not keep the button alive itself. It must not be used
    // after the toggle, when the button may already be freed.
    PushButton* button = weak.lock().get();  // held by its rectangle alone
    if (byToggle)
      button->toggle();
    else
      rig.run({{TouchPhase::began, 'i'}, {TouchPhase::ended, 'i'}});
    rig.h.runner.step();
    EXPECT_TRUE(weak.expired());
    // The same point now lies on bare background; the press before it went to the button, so the
    // count is exactly 1.
    rig.run({{TouchPhase::began, 'i'}});
    EXPECT_EQ(rig.reachedBackground, 1);
  }
}

}  // namespace
}  // namespace quilbo
