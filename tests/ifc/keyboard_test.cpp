/*
 * Plays the game through its keyboard focus and checks which targets each screen offers, in which
 * order, and that pressing one does what a tap does. The helpers turn focus targets into the names
 * a player would use, send keys one frame at a time and move the ring with Tab. While the ring is
 * hidden, the first key only shows it on the first target, and the next one moves it; the key
 * counts in the tests rely on this.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ifc/session.hpp"
#include "platform/focus.hpp"
#include "platform/system.hpp"

namespace quilbo::testing {
namespace {

using platform::KeyPhase;
using Names = std::vector<std::string>;

// A target as a player would name it: a button by its label, "card" for a tile, the alert's
// buttons by theirs, the advert's close button as "close".
std::string nameOf(const platform::DisplayObject* o) {
  // The prefix "alertButton:" is 12 characters long, so "alertButton:NO" gives "NO". Other buttons
  // carry no label themselves: it is the text beside them under the same parent, at exactly the
  // same x and y. A target without one gives "?" and its name, which stands out in a failed
  // comparison.
  if (!o) return "(none)";
  if (dynamic_cast<const Card*>(o->parent())) return "card";
  if (o->name.rfind("alertButton:", 0) == 0) return o->name.substr(12);
  if (o->name == "advertClose") return "close";
  for (const auto& c : o->parent()->children())
    if (auto* t = platform::as<platform::Text>(c.get()); t && t->x == o->x && t->y == o->y) return t->text;
  return "?" + o->name;
}

Names order(Session& s) {
  Names out;
  for (auto* o : s.app.keyFocus().targets()) out.push_back(nameOf(o));
  return out;
}

Names cards(int n) { return Names(static_cast<std::size_t>(n), "card"); }

// Down and up go in together, so one press takes a single frame.
void key(Session& s, const std::string& name) {
  s.runner.key(name, KeyPhase::down);
  s.runner.key(name, KeyPhase::up);
  s.runner.step();
}

// Tab until the ring is on `object`; false when it never gets there.
bool tabTo(Session& s, const platform::DisplayObject* object) {
  // The first Tab shows a hidden ring without moving it on. The limit of 40 is more than the 21
  // targets of the largest board here, 20 cards and "Menu", so a full round is tried before giving
  // up.
  if (!s.app.keyFocus().ringShown()) key(s, "tab");
  for (int i = 0; i < 40 && s.app.keyFocus().focused() != object; ++i) key(s, "tab");
  return s.app.keyFocus().focused() == object;
}

bool tabTo(Session& s, const std::string& label) {
  for (auto* o : s.app.keyFocus().targets())
    if (nameOf(o) == label) return tabTo(s, o);
  return false;
}

struct Screen {
  const char* name;
  std::function<void(Session&)> reach;  // from the title screen
  Names order;
};

void onBoard(Session& s, const std::string& difficulty, const std::string& preset) { s.play(difficulty, preset); }

// Each row gets a fresh session, so one screen cannot affect the next. Under the exit alert only
// its two buttons count: the six cards and "Menu" below it must drop out of the order.
TEST(KeyboardFocus, OrderOnEveryScreen) {
  const Screen screens[] = {
      {"splash", [](Session& s) { s.runner.step(); }, {}},
      {"title", [](Session& s) { s.toTitle(); }, {"Easy", "Medium", "Hard", "Options"}},
      {"easy menu",
       [](Session& s) {
         s.toTitle();
         s.openMenu("Easy");
       },
       {"6 Tiles Easy", "8 Tiles Easy", "12 Tiles Easy", "16 Tiles Easy", "20 Tiles Easy", "Back"}},
      {"hard menu",
       [](Session& s) {
         s.toTitle();
         s.openMenu("Hard");
       },
       {"6 Tiles Hard", "8 Tiles Hard", "12 Tiles Hard", "16 Tiles Hard", "20 Tiles Hard", "Back"}},
      {"options",
       [](Session& s) {
         s.toTitle();
         s.openMenu("Options");
       },
       {"Music: Off", "SFX: On", "Back"}},
      {"6 tiles",
       [](Session& s) {
         s.toTitle();
         onBoard(s, "Easy", "6 Tiles Easy");
       },
       [] {
         auto n = cards(6);
         n.push_back("Menu");
         return n;
       }()},
      {"20 tiles",
       [](Session& s) {
         s.toTitle();
         onBoard(s, "Medium", "20 Tiles Medium");
       },
       [] {
         auto n = cards(20);
         n.push_back("Menu");
         return n;
       }()},
      {"won",
       [](Session& s) {
         s.toTitle();
         onBoard(s, "Easy", "6 Tiles Easy");
         s.clearBoard();
         s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "won"; });
         s.settle();
       },
       {"Menu"}},
      {"exit alert over the board",
       [](Session& s) {
         s.toTitle();
         onBoard(s, "Easy", "6 Tiles Easy");
         key(s, "back");
       },
       {"NO", "YES"}},
  };
  for (const auto& screen : screens) {
    SCOPED_TRACE(screen.name);
    Session s;
    screen.reach(s);
    EXPECT_EQ(order(s), screen.order);
  }
}

TEST(KeyboardFocus, TheAdvertsCloseButtonIsReachable) {
  Session s({.ads = platform::AdMode::manual, .adLoadMs = 100});
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  s.runner.runFor(500);
  ASSERT_TRUE(s.app.ads().shown());
  EXPECT_EQ(order(s), Names{"close"});
  key(s, "down");  // shows the ring on it
  key(s, "enter");
  s.runner.step();
  EXPECT_FALSE(s.app.ads().shown());
}

TEST(KeyboardFocus, AWholeGameWonByKeysAlone) {
  Session s;
  s.toTitle();
  ASSERT_TRUE(tabTo(s, "Easy"));
  key(s, "enter");
  s.settle();
  key(s, "down");  // a new screen: the first key shows the ring on its first button
  key(s, "down");
  ASSERT_EQ(nameOf(s.app.keyFocus().focused()), "8 Tiles Easy");
  key(s, "enter");
  s.settle();
  ASSERT_EQ(s.app.scenes().currentScene(), "playGUI");

  const std::size_t from = s.mark();
  // Eight tiles make four numbers with two cards each. Cards go away once their pair is found, so
  // they are held by Ref, which can be tested before use, and not by plain pointer.
  std::map<int, std::vector<platform::Ref<Card>>> pairs;
  for (Card* c : s.cards()) pairs[c->num].emplace_back(c);
  ASSERT_EQ(pairs.size(), 4u);
  for (auto& [num, pair] : pairs) {
    for (auto& card : pair) {
      ASSERT_TRUE(card);
      ASSERT_TRUE(tabTo(s, card->back.get())) << "card " << num;
      // Odd numbers are pressed with Enter and even ones with Space, so that one game can try both
      // keys.
      key(s, num % 2 ? "enter" : "space");
    }
    s.runner.runFor(1500);  // judged, shrunk and gone
  }
  EXPECT_TRUE(s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "won"; }));
  s.settle();
  EXPECT_EQ(s.count("sfx click", from), 8);
  // And on to the menu by keys.
  key(s, "tab");
  ASSERT_EQ(nameOf(s.app.keyFocus().focused()), "Menu");
  key(s, "enter");
  s.settle();
  EXPECT_EQ(s.app.scenes().currentScene(), "mainScreen");
}

// Three cards in quick succession, once tapped and once pressed by keys, in the same frames:
// the game cannot tell them apart.
TEST(KeyboardFocus, APressIsExactlyATap) {
  // Both runs press Tab the same number of times and differ only in how the card is pressed. Their
  // logs must then be equal entry by entry, as must the number of cards left face up, which is
  // added as a last line.
  auto run = [](bool byKeys) {
    Session s;
    s.toTitle();
    s.play("Easy", "6 Tiles Easy");
    const auto targets = s.app.keyFocus().targets();
    const std::size_t from = s.mark();
    for (std::size_t i = 0; i < 3; ++i) {
      key(s, "tab");  // the first shows the ring on the first card, each next moves it on
      if (byKeys) {
        key(s, "enter");
      } else {
        const auto b = targets[i]->contentBounds();
        s.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
      }
    }
    s.runner.runFor(3000);
    auto log = s.since(from);
    const auto cards = s.cards();
    log.push_back("face up: " +
                  std::to_string(std::count_if(cards.begin(), cards.end(), [](Card* c) { return c->isFaceUp; })));
    return log;
  };
  const auto byKeys = run(true);
  EXPECT_EQ(run(false), byKeys);
  // Two runs in which nothing was pressed would be equal too; the three clicks rule that out.
  EXPECT_GE(std::count(byKeys.begin(), byKeys.end(), "sfx click"), 3);
}

// The second "right" moves the ring off the first card, so coming back to the same object shows
// that the place was kept and not merely reset. The alert has its own ring, which starts on "NO".
TEST(KeyboardFocus, EscapeStaysTheBackKeyAndNoLeavesTheRingWhereItWas) {
  Session s;
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  key(s, "right");
  key(s, "right");
  auto* card = s.app.keyFocus().focused();
  ASSERT_EQ(nameOf(card), "card");
  key(s, "back");
  ASSERT_TRUE(s.app.system().alertShown());
  key(s, "right");
  EXPECT_EQ(nameOf(s.app.keyFocus().focused()), "NO");
  key(s, "enter");
  s.runner.step();
  EXPECT_FALSE(s.app.system().alertShown());
  EXPECT_FALSE(s.app.exitRequested());
  EXPECT_EQ(s.app.keyFocus().focused(), card);
}

}  // namespace
}  // namespace quilbo::testing
