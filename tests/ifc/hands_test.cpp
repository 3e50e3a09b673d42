#include <gtest/gtest.h>

#include <string>

#include "ifc/session.hpp"

// Several fingers at once, and fingers that stay down while something comes up over them.

namespace quilbo::testing {
namespace {

using platform::TouchPhase;

platform::Point centreOf(const platform::Bounds& b) { return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2}; }

platform::Point buttonAt(const Session& s, const std::string& text) {
  const auto* l = s.label(text);
  if (!l) {
    ADD_FAILURE() << "no button labelled \"" << text << "\" on screen";
    return {};
  }
  return l->localToContent({0, 0});
}

// The advert shown closed by its own button, tapped with a second finger.
void closeAdvert(Session& s) {
  s.runner.step(2);
  const auto close = centreOf(s.app.ads().closeButtonBounds());
  s.runner.tap(close.x, close.y, 2);
  s.runner.step();
}

platform::Point alertButton(const Session& s, const std::string& text) {
  const platform::Group* panel = s.app.system().alertPanel();
  if (panel) {
    for (const auto& child : panel->children())
      if (child->name == "alertButton:" + text) return centreOf(child->contentBounds());
  }
  ADD_FAILURE() << "no alert button " << text;
  return {};
}

// One finger on a preset, one on "Back", both lifted in the same frame, in either order.
TEST(Hands, TwoFingersLiftedTogetherOnAMenuEndOnTheBoardAlone) {
  for (const bool presetFirst : {true, false}) {
    SCOPED_TRACE(presetFirst ? "preset lifted first" : "back lifted first");
    Session s;
    s.toTitle();
    s.openMenu("Easy");
    const auto preset = buttonAt(s, "6 Tiles Easy");
    const auto back = buttonAt(s, "Back");
    s.runner.touch(TouchPhase::began, preset.x, preset.y, 1);
    s.runner.touch(TouchPhase::began, back.x, back.y, 2);
    s.runner.step();
    const auto from = s.mark();
    if (presetFirst) s.runner.touch(TouchPhase::ended, preset.x, preset.y, 1);
    s.runner.touch(TouchPhase::ended, back.x, back.y, 2);
    if (!presetFirst) s.runner.touch(TouchPhase::ended, preset.x, preset.y, 1);
    s.runner.step();
    s.settle();

    if (presetFirst) {
      EXPECT_EQ(s.app.scenes().currentScene(), "playGUI");
      EXPECT_EQ(s.app.scenes().currentOverlay(), "");
      EXPECT_EQ(s.count("mainMenu.create", from), 0);
      // The board takes touches.
      ASSERT_FALSE(s.cards().empty());
      platform::Ref<Card> card(s.cards().front());
      const auto c = card->localToContent({0, 0});
      s.tapAt(c.x, c.y);
      ASSERT_TRUE(card);
      EXPECT_TRUE(card->isFaceUp || card->isFlipping);
    } else {
      // "Back" took the menu away first: its preset button no longer counts.
      EXPECT_EQ(s.app.scenes().currentScene(), "mainScreen");
      EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
      EXPECT_EQ(s.count("playGUI.create", from), 0);
    }
  }
}

// A finger resting on a button while a modal layer comes and goes presses nothing when lifted.
TEST(Hands, AFingerHeldThroughTheExitAlertPressesNothing) {
  Session s;
  s.toTitle();
  const auto easy = buttonAt(s, "Easy");
  s.runner.touch(TouchPhase::began, easy.x, easy.y, 1);
  s.runner.step();
  ASSERT_TRUE(s.selRect("Easy")->visible);
  s.runner.key("back", platform::KeyPhase::down);
  s.runner.step();
  ASSERT_TRUE(s.app.system().alertShown());
  // Taken in the frame the alert came up: the button no longer looks pressed.
  EXPECT_FALSE(s.selRect("Easy")->visible);
  const auto no = alertButton(s, "NO");
  s.runner.tap(no.x, no.y, 2);
  s.runner.step();
  ASSERT_FALSE(s.app.system().alertShown());
  const auto from = s.mark();
  s.runner.touch(TouchPhase::ended, easy.x, easy.y, 1);
  s.runner.step();
  s.settle();
  EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
  EXPECT_EQ(s.count("easyMenu.create", from), 0);
  EXPECT_EQ(s.count("sfx click", from), 0);
}

TEST(Hands, AFingerHeldOnTheBoardsMenuThroughAnAdvertPressesNothing) {
  Session s({.ads = platform::AdMode::manual, .adLoadMs = 2000});
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  ASSERT_EQ(s.app.scenes().currentScene(), "playGUI");
  ASSERT_FALSE(s.app.ads().shown());
  const auto menu = buttonAt(s, "Menu");
  s.runner.touch(TouchPhase::began, menu.x, menu.y, 1);
  s.runner.step();
  ASSERT_TRUE(s.selRect("Menu")->visible);
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown(); }));
  EXPECT_FALSE(s.selRect("Menu")->visible);
  closeAdvert(s);
  ASSERT_FALSE(s.app.ads().shown());
  const auto from = s.mark();
  s.runner.touch(TouchPhase::ended, menu.x, menu.y, 1);
  s.runner.step();
  s.runner.runFor(1000);
  EXPECT_EQ(s.app.scenes().currentScene(), "playGUI");
  EXPECT_EQ(s.count("mainScreen.willEnter", from), 0);
  EXPECT_EQ(s.count("sfx click", from), 0);
}

platform::Point centreOf(const Card& card) { return card.localToContent({0, 0}); }

// A finger held on "Back" while another finger picks a board: the board slides in under it, and
// the lift over a card there turns nothing. "Back" hears its press end without effect.
TEST(Hands, AFingerHeldOnBackThroughTheSlideTurnsNoCardOfTheNewBoard) {
  Session s;
  s.toTitle();
  s.openMenu("Easy");
  const auto back = buttonAt(s, "Back");
  s.runner.touch(TouchPhase::began, back.x, back.y, 5);
  s.runner.step();
  s.press("6 Tiles Easy");
  EXPECT_FALSE(s.selRect("Back")->visible) << "the press on Back ends as the slide starts";
  s.settle();
  ASSERT_EQ(s.app.scenes().currentScene(), "playGUI");
  ASSERT_FALSE(s.cards().empty());
  platform::Ref<Card> card(s.cards().front());
  const auto c = centreOf(*card);
  const auto from = s.mark();
  s.runner.touch(TouchPhase::moved, c.x, c.y, 5);
  s.runner.touch(TouchPhase::ended, c.x, c.y, 5);
  s.runner.step();
  s.runner.runFor(1000);
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->isFaceUp || card->isFlipping);
  EXPECT_EQ(s.since(from, {"sfx", "event onFlippedCard", "hideOverlay", "showOverlay", "goto"}),
            std::vector<std::string>{});
  // The next finger plays the board as ever.
  s.tapAt(c.x, c.y);
  EXPECT_TRUE(card->isFlipping);
}

// A finger that rests on the board while something comes up over it and goes again turns no card
// when it is lifted; within one screen a lift turns the card under it, wherever the touch began.
TEST(Hands, ALiftTurnsACardOnlyOnTheScreenTheTouchBeganOn) {
  struct Case {
    const char* what;
    bool beganBeside;  // between two cards, not on one
    const char* between;
    bool turns;
  };
  for (const Case& c : {Case{"a tap", false, "nothing", true}, Case{"begun beside it", true, "nothing", true},
                        Case{"held through the exit alert", false, "alert", false},
                        Case{"begun beside it, held through the exit alert", true, "alert", false},
                        Case{"held through an advert", false, "advert", false},
                        Case{"held through the exit alert, up and closed in the frame of the lift", false,
                             "alert in one frame", false}}) {
    SCOPED_TRACE(c.what);
    const std::string between = c.between;
    Session s({.ads = between == "advert" ? platform::AdMode::manual : platform::AdMode::silent, .adLoadMs = 2000});
    s.toTitle();
    s.play("Easy", "6 Tiles Easy");
    ASSERT_GE(s.cards().size(), 2u);
    platform::Ref<Card> card(s.cards().front());
    const auto at = centreOf(*card);
    const auto next = centreOf(*s.cards()[1]);
    const platform::Point start = c.beganBeside ? platform::Point{(at.x + next.x) / 2, (at.y + next.y) / 2} : at;
    ASSERT_EQ(s.app.touch().firstTaker(start.x, start.y), c.beganBeside ? nullptr : card->back.get());
    s.runner.touch(TouchPhase::began, start.x, start.y, 1);
    s.runner.step();
    if (between == "alert") {
      s.runner.key("back", platform::KeyPhase::down);
      s.runner.step();
      ASSERT_TRUE(s.app.system().alertShown());
      const auto no = alertButton(s, "NO");
      s.runner.tap(no.x, no.y, 2);
      s.runner.step();
      ASSERT_FALSE(s.app.system().alertShown());
    }
    if (between == "advert") {
      ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown(); }));
      closeAdvert(s);
      ASSERT_FALSE(s.app.ads().shown());
    }
    const auto from = s.mark();
    if (between == "alert in one frame") {
      s.runner.key("back", platform::KeyPhase::down);  // the alert comes up
      s.runner.key("back", platform::KeyPhase::down);  // and the back key closes it
    }
    s.runner.touch(TouchPhase::ended, at.x, at.y, 1);
    s.runner.step();
    ASSERT_FALSE(s.app.system().alertShown());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->isFlipping, c.turns);
    EXPECT_EQ(s.count("sfx click", from), c.turns ? 1 : 0);
  }
}

// Two fingers on two cards, lifted in one frame or apart: both cards turn, as they always have.
TEST(Hands, TwoFingersOnTwoCardsTurnBoth) {
  for (const int framesApart : {0, 3}) {
    SCOPED_TRACE(framesApart);
    Session s;
    s.toTitle();
    s.play("Easy", "6 Tiles Easy");
    ASSERT_GE(s.cards().size(), 2u);
    platform::Ref<Card> a(s.cards()[0]);
    platform::Ref<Card> b(s.cards()[1]);
    const auto pa = centreOf(*a);
    const auto pb = centreOf(*b);
    s.runner.touch(TouchPhase::began, pa.x, pa.y, 1);
    s.runner.touch(TouchPhase::began, pb.x, pb.y, 2);
    s.runner.step();
    s.runner.touch(TouchPhase::ended, pa.x, pa.y, 1);
    s.runner.step(framesApart);
    s.runner.touch(TouchPhase::ended, pb.x, pb.y, 2);
    s.runner.step();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->isFlipping || a->isFaceUp);
    EXPECT_TRUE(b->isFlipping || b->isFaceUp);
  }
}

}  // namespace
}  // namespace quilbo::testing
