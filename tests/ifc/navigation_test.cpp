/*
 * Checks the paths between the title, the menus, the play screen and the results by comparing the
 * session's log with the exact steps expected. The table at its core gives a way to reach a place,
 * a trigger, and the steps, scene and overlay that must follow; the mark is taken between reaching
 * and triggering. The reach helpers build on one another: playing starts a board, and lostGame,
 * wonGame and allButOnePair carry it on. The separate tests then cover frame timing, overlays left
 * behind, touches that an overlay must stop, and repeated trips.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ifc/session.hpp"
#include "scripts/huds.hpp"

namespace quilbo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The parameters of "6 Tiles Medium" as the log prints them. The keys stand in alphabetical order,
// as nlohmann::json sorts them, so the text must keep that order to match.
const std::string board63 = R"({"board":{"cols":2,"duration":30,"images":"farm","rows":3}})";

// One row of the navigation graph: how to get there, what to press, what follows in order.
struct Row {
  // Also becomes the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Runs before the mark, so the steps it causes are not compared.
  std::function<void(Session&)> reach;
  std::function<void(Session&)> trigger;
  // The full list in order: a missing, extra or swapped step fails the row.
  std::vector<std::string> steps;
  std::string sceneAfter;
  // Empty when no overlay is to be showing.
  std::string overlayAfter;
};
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

void title(Session& s) { s.toTitle(); }
// Captures the label by value, since the returned function is stored in the table and runs long
// after this call has ended.
auto pressing(std::string label) {
  return [label](Session& s) { s.press(label); };
}
auto inMenu(std::string difficulty) {
  return [difficulty](Session& s) {
    s.toTitle();
    s.openMenu(difficulty);
  };
}
void inOptions(Session& s) {
  s.toTitle();
  s.openMenu("Options");
}
void playing(Session& s) {
  s.toTitle();
  s.play("Medium", "6 Tiles Medium");
}
// Plays no card and lets the 30 seconds of the medium board run out. Settling afterwards lets the
// overlay finish coming in before a test presses its button.
void lostGame(Session& s) {
  playing(s);
  s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "lost"; });
  s.settle();
}
void wonGame(Session& s) {
  playing(s);
  s.clearBoard();
  s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "won"; });
  s.settle();
}
// For the row whose trigger is itself the first trip to the title.
void nothing(Session&) {}
void allButOnePair(Session& s) {
  playing(s);
  auto cards = s.cards();
  // Pair by pair, so every second arrival matches the one before it.
  std::stable_sort(cards.begin(), cards.end(), [](Card* a, Card* b) { return a->num < b->num; });
  // The pair to spare is the one the board's first card belongs to. With six cards, the four
  // others are tapped as two complete pairs.
  const int keep = s.cards().front()->num;
  for (Card* c : cards) {
    if (c->num == keep) continue;
    const auto p = c->localToContent({0, 0});
    s.runner.tap(p.x, p.y);
  }
  // Gives the last flips time to finish and the matched cards time to go before the rest are
  // counted.
  s.runner.runFor(1500);
  ASSERT_EQ(s.cards().size(), 2u);
}

// Here the hide is logged before the click, while the main menu's buttons log the click first.
std::vector<std::string> back(const std::string& from) {
  return {"hideOverlay " + from + " slideRight 500", "sfx click", "showOverlay mainMenu fromLeft 500"};
}
const std::vector<std::string> toTitleSteps = {"sfx click", "goto mainScreen slideRight 500", "remove playGUI",
                                               "showOverlay mainMenu fromLeft 500"};

class NavigationGraph : public ::testing::TestWithParam<Row> {};

TEST_P(NavigationGraph, RunsTheStepsInOrderWithOneClick) {
  const Row& row = GetParam();
  Session s;
  row.reach(s);
  // Must follow reach and precede trigger, or the steps of getting there would be compared as
  // well.
  const auto from = s.mark();
  row.trigger(s);
  s.settle();
  s.runner.runFor(2000);  // whatever follows, and nothing more
  EXPECT_THAT(steps(s, from), ElementsAreArray(row.steps));
  EXPECT_EQ(s.app.scenes().currentScene(), row.sceneAfter);
  EXPECT_EQ(s.app.scenes().currentOverlay(), row.overlayAfter);
}

// The boardCleared row starts with one pair left, hence two clicks, one match and the win. In
// timeRanOut the trigger runs for the board's full 30 seconds, and the test's own two seconds
// after it show that nothing follows the loss.
INSTANTIATE_TEST_SUITE_P(
    Rows, NavigationGraph,
    ::testing::Values(
        Row{"titleAppeared",
            nothing,
            [](Session& s) { s.toTitle(); },
            {"goto mainScreen crossFade 500", "showOverlay mainMenu fromLeft 500"},
            "mainScreen",
            "mainMenu"},
        Row{"easy",
            title,
            pressing("Easy"),
            {"sfx click", "hideOverlay mainMenu slideRight 500", "showOverlay easyMenu fromLeft 500"},
            "mainScreen",
            "easyMenu"},
        Row{"medium",
            title,
            pressing("Medium"),
            {"sfx click", "hideOverlay mainMenu slideRight 500", "showOverlay mediumMenu fromLeft 500"},
            "mainScreen",
            "mediumMenu"},
        Row{"hard",
            title,
            pressing("Hard"),
            {"sfx click", "hideOverlay mainMenu slideRight 500", "showOverlay hardMenu fromLeft 500"},
            "mainScreen",
            "hardMenu"},
        Row{"options",
            title,
            pressing("Options"),
            {"sfx click", "hideOverlay mainMenu slideRight 500", "showOverlay optionsOverlay fromLeft 500"},
            "mainScreen",
            "optionsOverlay"},
        Row{"preset",
            inMenu("Medium"),
            pressing("6 Tiles Medium"),
            {"sfx click", "goto playGUI slideLeft 500 " + board63},
            "playGUI",
            ""},
        Row{"easyBack", inMenu("Easy"), pressing("Back"), back("easyMenu"), "mainScreen", "mainMenu"},
        Row{"mediumBack", inMenu("Medium"), pressing("Back"), back("mediumMenu"), "mainScreen", "mainMenu"},
        Row{"hardBack", inMenu("Hard"), pressing("Back"), back("hardMenu"), "mainScreen", "mainMenu"},
        Row{"optionsBack", inOptions, pressing("Back"), back("optionsOverlay"), "mainScreen", "mainMenu"},
        Row{"boardMenu", playing, pressing("Menu"), toTitleSteps, "mainScreen", "mainMenu"},
        Row{"boardCleared",
            allButOnePair,
            [](Session& s) { s.clearBoard(); },
            {"sfx click", "sfx click", "sfx match", "sfx win", "showOverlay won fromTop 500"},
            "playGUI",
            "won"},
        Row{"timeRanOut",
            playing,
            [](Session& s) { s.runner.runFor(30000); },
            {"sfx lose", "showOverlay lost fromTop 500"},
            "playGUI",
            "lost"},
        Row{"wonMenu", wonGame, pressing("Menu"), toTitleSteps, "mainScreen", "mainMenu"},
        Row{"lostMenu", lostGame, pressing("Menu"), toTitleSteps, "mainScreen", "mainMenu"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(Navigation, TheWonOverlayComesFortyFiveFramesAfterTheLastPair) {
  Session s;
  playing(s);
  s.clearBoard();
  // Longer than the 45 frames of delay, which at 30 frames a second are 1.5 seconds.
  s.runner.runFor(2000);
  const auto* over = s.find("event onGameOver");
  const auto* win = s.find("sfx win");
  ASSERT_NE(over, nullptr);
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->frame - over->frame, 45);
  // Counting from the win sound leaves out the clicks and matches before it.
  EXPECT_THAT(steps(s, s.indexOf("sfx win")), ElementsAre("sfx win", "showOverlay won fromTop 500"));
}

TEST(Navigation, TheLostOverlayComesAtOnceWhenTimeRunsOut) {
  Session s;
  playing(s);
  // Stops as soon as the event is in the log. The sound and the overlay are already there without
  // another step, which is what "at once" means here.
  s.runner.runUntil([&] { return s.find("event onGameOver") != nullptr; });
  const auto over = s.indexOf("event onGameOver");
  EXPECT_THAT(steps(s, over), ElementsAre("sfx lose", "showOverlay lost fromTop 500"));
  EXPECT_EQ(s.log[s.indexOf("showOverlay lost fromTop 500")].frame, s.log[over].frame);
}

// Leaving for the play screen takes the menu with it; leaving a result for the title takes the result.
TEST(Navigation, NoOverlayIsLeftOverTheNextScreen) {
  Session s;
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  EXPECT_EQ(s.app.scenes().currentOverlay(), "");
  EXPECT_EQ(s.app.scenes().find("easyMenu"), nullptr);
  EXPECT_EQ(s.label("20 Tiles Easy"), nullptr);

  // The easy six-tile board lasts 120 seconds; one more makes sure the time is up.
  s.runner.runFor(121000);
  ASSERT_EQ(s.app.scenes().currentOverlay(), "lost");
  s.press("Menu");
  s.settle();
  EXPECT_EQ(s.app.scenes().find("lost"), nullptr);
  EXPECT_EQ(s.label("You Lost!"), nullptr);
  EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
}

// A spy under every overlay: the title screen's sky.
TEST(Navigation, TouchesNeverReachTheTitleScreenBeneathAnOverlay) {
  Session s;
  s.toTitle();
  int reached = 0;
  auto& sky = s.app.scenes().find("mainScreen")->view().child(0);
  sky.touchHandler = [&](platform::TouchEvent& e) {
    // Adds one for the phase that begins a touch, so a tap counts once although it has more than
    // one phase.
    reached += e.phase == platform::TouchPhase::began;
    return true;
  };
  // Both points miss the buttons of the three overlays visited: 60 lies left of their edge at 175,
  // and 700 falls between the last preset, which ends at 617, and the bottom button, which starts
  // at 907.
  const auto tapEmpty = [&] {
    s.tapAt(60, 120);
    s.tapAt(300, 700);
  };
  tapEmpty();
  s.openMenu("Hard");
  tapEmpty();
  s.press("Back");
  s.settle();
  s.openMenu("Options");
  tapEmpty();
  EXPECT_EQ(reached, 0);

  s.app.scenes().hideOverlay();  // with nothing above it, the spy hears the tap
  s.tapAt(60, 120);
  EXPECT_EQ(reached, 1);
}

TEST(Navigation, TouchesNeverReachTheBoardBeneathAResult) {
  Session s;
  lostGame(s);
  auto cards = s.cards();
  ASSERT_FALSE(cards.empty());
  // Used for both comparisons below, so the second also proves that the taps on the cards left no
  // step behind.
  const auto from = s.mark();
  for (Card* c : cards) {
    const auto p = c->localToContent({0, 0});
    s.tapAt(p.x, p.y);
  }
  s.runner.runFor(1000);
  for (Card* c : cards) EXPECT_FALSE(c->isFlipping || c->isFaceUp);
  EXPECT_TRUE(steps(s, from).empty());
  // The board's Menu button lies right under the overlay's: one press, one click, one go-to.
  s.press("Menu");
  s.settle();
  EXPECT_THAT(steps(s, from), ElementsAreArray(toTitleSteps));
}

TEST(Navigation, EveryReturnToTheTitleBringsTheMainMenuInFromTheLeft) {
  Session s;
  s.toTitle();
  for (int round = 0; round < 3; ++round) {
    s.play("Hard", "8 Tiles Hard");
    const auto from = s.mark();
    s.press("Menu");
    s.settle();
    const auto appeared = s.indexOf("mainScreen.didEnter", from);
    // Guards the lookup below: an entry that was not found must not be used as an index.
    ASSERT_LT(appeared, s.log.size());
    EXPECT_EQ(s.log[appeared + 1].text, "showOverlay mainMenu fromLeft 500");
    EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
  }
  // Three returns and one create: the title scene is kept and shown again, while the play scene is
  // removed on leaving.
  EXPECT_EQ(s.count("mainScreen.create"), 1);
}

TEST(Navigation, MenusWorkTheSameWithoutSound) {
  Session s;
  s.toTitle();
  s.openMenu("Options");
  // The label names the present state, so pressing "SFX: On" switches the effects off.
  s.press("SFX: On");
  s.press("Back");
  s.settle();
  const auto from = s.mark();
  s.openMenu("Medium");
  s.press("Back");
  s.settle();
  EXPECT_THAT(steps(s, from),
              ElementsAre("sfx click", "hideOverlay mainMenu slideRight 500", "showOverlay mediumMenu fromLeft 500",
                          "hideOverlay mediumMenu slideRight 500", "sfx click", "showOverlay mainMenu fromLeft 500"));
  // The clicks are still logged as steps, yet with effects off none of them reaches the audio.
  EXPECT_TRUE(s.since(from, {"audio play"}).empty());
}

}  // namespace
}  // namespace quilbo::testing
