/*
 * Checks the game board from layout to result: how cells fit the screen, how layers, cards and
 * menu button are placed, how the deck is drawn and shuffled, and how a game ends. Boards are made
 * with `create` from a preset, or from the state left by the last one, and removed with `destroy`.
 * Most deck tests seed the random generator after the game module has loaded, because loading
 * seeds it too. Expected decks and chances are worked out independently here and compared with
 * what the game deals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "harness.hpp"

namespace quilbo {
namespace {

using platform::Ref;
using testing::cardsIn;
using testing::Harness;
using testing::screen;

// A fixed calendar time for the harness, so that the seed taken from it is known.
constexpr long long kSeconds = 1700000000;

// Picture set, rows, columns and seconds, in the order of the `tiles` columns below.
const Preset kSizes[] = {
    {"farm", 3, 2, 30}, {"farm", 4, 2, 30}, {"farm", 4, 3, 30}, {"farm", 4, 4, 30}, {"farm", 5, 4, 30}};

TEST(BoardFittingTest, CellsForEveryBoardSizeAndScreen) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    double tiles[5];  // 3x2, 4x2, 4x3, 4x4, 5x4
  };
  const platform::Insets notch{44, 0, 34, 0};
  // The widths agree with the smaller of (visible width - 50) / columns and (safe height - 190) /
  // rows. For 3 by 2 on 600 by 1024 that is 550 / 2 = 275 against 834 / 3 = 278, so 275. The
  // insets take 44 + 34 = 78 from the height, and 756 / 3 = 252 then decides.
  const Case cases[] = {
      {"600 by 1024", screen(600, 1024), {275, 208.5, 550.0 / 3, 137.5, 137.5}},
      {"768 by 1024", screen(768, 1024), {278, 208.5, 208.5, 179.5, 166.8}},
      {"600 by 1024 with insets", screen(600, 1024, notch), {252, 189, 550.0 / 3, 137.5, 137.5}},
      {"768 by 1024 with insets", screen(768, 1024, notch), {252, 189, 189, 179.5, 151.2}},
      {"600 by 1300", screen(600, 1300), {275, 275, 550.0 / 3, 137.5, 137.5}},
  };
  for (const auto& c : cases) {
    Harness h(c.profile);
    Game& g = game(h.app);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(kSizes[i].rows) + " by " +
                   std::to_string(kSizes[i].cols));
      g.create(nullptr, kSizes[i]);
      EXPECT_NEAR(g.tileWidth, c.tiles[i], 1e-9);
      EXPECT_EQ(g.tileHeight, g.tileWidth);
      ASSERT_FALSE(g.liveCards.empty());
      // A card is 6 units smaller than its cell, which leaves a gap between neighbours.
      EXPECT_NEAR(g.liveCards[0]->back->width, c.tiles[i] - 6, 1e-9);
      EXPECT_NEAR(g.liveCards[0]->back->height, c.tiles[i] - 6, 1e-9);
      g.destroy();
    }
  }
}

TEST(BoardFittingTest, ScreenMeasuresAreTakenWhenTheModuleLoads) {
  Harness h(screen(768, 1024, {44, 0, 34, 0}));
  Game& g = game(h.app);
  EXPECT_EQ(g.visibleWidth, 768);
  EXPECT_EQ(g.safeVisibleHeight, 1024 - 78);
}

TEST(BoardTest, CreateWithoutAPresetUsesTheStateAsItIs) {
  Harness h(screen(768, 1024));
  Game& g = game(h.app);
  // With no preset, rows, columns and cell width stay at their initial values, and no fitting is
  // done.
  g.create();
  EXPECT_EQ(g.rows, 4);
  EXPECT_EQ(g.cols, 3);
  EXPECT_EQ(g.images, "farm");
  EXPECT_EQ(g.tileWidth, 200) << "not fitted to the screen";
  EXPECT_EQ(g.liveCards.size(), 12u);
  EXPECT_EQ(g.liveCards[0]->back->width, 194);
  EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 60");
  EXPECT_EQ(g.boardLayers->parent(), &h.app.stage()) << "the root when no group is given";
  g.destroy();

  g.create(nullptr, Preset{"farm", 3, 2, 15});
  g.destroy();
  // `destroy` removes the board but keeps the settings, so this board has the fitted width of the
  // 3 by 2 preset: (1024 - 190) / 3 = 278.
  g.create();
  EXPECT_EQ(g.liveCards.size(), 6u) << "the last preset's values stay";
  EXPECT_EQ(g.tileWidth, 278);
  EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 15");
}

TEST(BoardTest, ASecondCreateWithoutDestroyReplacesTheBoard) {
  Harness h;
  Game& g = game(h.app);
  g.create(nullptr, Preset{"farm", 4, 2, 30});
  // These references turn false once their objects are gone, which is how the test sees that the
  // old board was removed.
  const Ref<LayerGroup> first = g.boardLayers;
  Ref<Card> oldCard = g.liveCards.front();
  // Stops halfway through a second, while the first board's countdown is still waiting. That timer
  // must be cancelled, or two would run on the new board.
  h.runner.runFor(500);
  g.create(nullptr, Preset{"farm", 3, 2, 10});
  EXPECT_FALSE(first);
  EXPECT_FALSE(oldCard);
  EXPECT_EQ(cardsIn(*g.boardLayers->content).size(), 6u);
  EXPECT_EQ(h.app.timers().pendingCount(), 1u) << "one countdown";
  h.runner.runFor(1000);
  EXPECT_EQ(huds(h.app).timeLeftText->text, "Time Left: 9");
}

TEST(BoardTest, LayersCardsAndMenuButton) {
  Harness h;
  Game& g = game(h.app);
  auto& parent = h.app.stage().add<platform::Group>();
  g.create(&parent, Preset{"farm", 4, 2, 30});
  LayerGroup& layers = *g.boardLayers;
  EXPECT_EQ(layers.parent(), &parent);
  ASSERT_EQ(layers.numChildren(), 3u);
  EXPECT_EQ(&layers.child(0), layers.underlay);
  EXPECT_EQ(&layers.child(1), layers.content);
  EXPECT_EQ(&layers.child(2), layers.overlay);
  EXPECT_EQ(layers.underlay->numChildren(), 0u);
  EXPECT_EQ(layers.overlay->numChildren(), 2u) << "the counter and the countdown";

  // The first card's centre, then column by column: down the first column, then the next.
  ASSERT_EQ(g.liveCards.size(), 8u);
  // (1024 - 190) / 4 rows. The grid is centred on 300, 512, so the first card is at 300 - 208.5 /
  // 2 = 195.75 and 512 - 1.5 * 208.5 = 199.25.
  const double t = 208.5;
  EXPECT_DOUBLE_EQ(g.liveCards[0]->x, 195.75);
  EXPECT_DOUBLE_EQ(g.liveCards[0]->y, 199.25);
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Card& c = *g.liveCards[i];
    EXPECT_EQ(c.parent(), layers.content);
    EXPECT_EQ(&layers.content->child(static_cast<std::size_t>(i)), &c) << "dealt in this order";
    // With four rows, card 5 is in column 1, row 1, at 404.25, 407.75.
    const int column = i / 4, row = i % 4;  // dealt column by column
    EXPECT_DOUBLE_EQ(c.x, 195.75 + column * t);
    EXPECT_DOUBLE_EQ(c.y, 199.25 + row * t);
    EXPECT_DOUBLE_EQ(c.back->width, t - 6);
    EXPECT_EQ(c.image->file, "images/farm/" + std::to_string(c.num) + ".png");
  }

  // The game keeps a weak pointer to the button; locking it holds the button for the checks below.
  auto menu = g.menuButton.lock();
  ASSERT_TRUE(menu);
  EXPECT_NE(dynamic_cast<ToggleButton*>(menu.get()), nullptr);
  EXPECT_EQ(menu->unselRect->parent(), layers.content);
  EXPECT_EQ(&layers.content->child(8), menu->unselRect.get()) << "after the cards";
  EXPECT_EQ(menu->x, 300);
  EXPECT_EQ(menu->y, 1024 - 50);
  EXPECT_EQ(menu->getText(), "Menu");
  EXPECT_EQ(menu->labelSize, 28);
  EXPECT_EQ(menu->width, 250);
  EXPECT_EQ(menu->height, 50);
  EXPECT_EQ(menu->labelColor, (platform::Color{1, 15, 42}));
  EXPECT_EQ(menu->selFill, (platform::Color{253, 229, 0}));
  EXPECT_EQ(menu->unselFill, (platform::Color{253, 229, 0}));
  EXPECT_EQ(menu->selStroke, (platform::Color{255, 255, 255}));
  EXPECT_EQ(menu->unselStroke, (platform::Color{0, 0, 0}));
  EXPECT_EQ(menu->strokeWidth, 2);
  EXPECT_EQ(menu->labelFont, "DroidSans-Bold.ttf");
}

TEST(BoardTest, MenuButtonSitsAboveTheBottomEdgeOfTheSafeArea) {
  struct Case {
    const char* name;
    platform::DeviceProfile profile;
    double y;
  };
  // A screen 1300 high shows (1300 - 1024) / 2 = 138 units below the content, and the button may
  // use them. It sits 50 above the safe edge: 1112, then 1078 with the bottom inset of 34, and 940
  // where there is no margin.
  const Case cases[] = {
      {"margin below", screen(600, 1300), 1024 + 138 - 50},
      {"margin below and a gesture bar", screen(600, 1300, {44, 0, 34, 0}), 1024 + 138 - 34 - 50},
      {"home indicator, no margin", screen(600, 1024, {44, 0, 34, 0}), 1024 - 34 - 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h(c.profile);
    game(h.app).create(nullptr, Preset{"farm", 4, 2, 30});
    EXPECT_EQ(game(h.app).menuButton.lock()->y, c.y);
  }
}

// The deck as it must come out: pairs picked with roundedRandom, then 100 Durstenfeld passes.
std::vector<int> referenceDeck(std::uint32_t seed, int pairs, platform::Random& r) {
  // The generator belongs to the caller, who can go on drawing from it afterwards and compare its
  // position with the game's.
  r.seed(seed);
  std::vector<int> pool{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, deck;
  for (int p = 0; p < pairs; ++p) {
    const double m = static_cast<double>(pool.size());
    // With ten left and a draw of 0.5, 1 + 9 * 0.5 = 5.5 rounds up to 6, the sixth number in the
    // pool. The lowest and highest positions get half the share of the others.
    const int j = static_cast<int>(platform::roundHalfUp(1 + std::abs((m - 1) * r.real())));
    deck.insert(deck.end(), 2, pool[j - 1]);
    // A picked number leaves the pool, so it cannot make a second pair.
    pool.erase(pool.begin() + j - 1);
  }
  for (int pass = 0; pass < 100; ++pass)
    for (int n = static_cast<int>(deck.size()); n >= 2; --n) std::swap(deck[n - 1], deck[r.whole(n) - 1]);
  return deck;
}

TEST(DeckTest, DealtInTheOrderOfTheShuffledDeckAfterExactlyOneHundredPasses) {
  Harness h({}, kSeconds);
  Game& g = game(h.app);  // seeds from the calendar time
  for (const auto& size : kSizes) {
    SCOPED_TRACE(size.rows * size.cols);
    platform::Random r;
    // Gives each size its own seed: 3 by 2 adds 32 to the seconds. It is set after `game` has
    // loaded, since loading seeds the generator as well.
    const auto seed = static_cast<std::uint32_t>(kSeconds + static_cast<long long>(size.rows) * 10 + size.cols);
    h.app.random().seed(seed);
    g.create(nullptr, size);
    std::vector<int> dealt;
    for (const auto& c : g.liveCards) dealt.push_back(c->num);
    EXPECT_EQ(dealt, referenceDeck(seed, size.rows * size.cols / 2, r));
    // The next draw agrees only if both generators stand at the same point, so an extra or missing
    // shuffle pass would show even where the deck happened to match.
    EXPECT_EQ(h.app.random().real(), r.real()) << "no draw more or less";
    g.destroy();
  }
}

TEST(DeckTest, TheModuleSeedsFromTheCalendarTimeWhenItLoads) {
  Harness h({}, kSeconds);
  // Puts the generator in a different state first, so the expected deck can come only from the
  // seeding done while the module loads.
  h.app.random().seed(1);
  Game& g = game(h.app);
  g.create(nullptr, Preset{"farm", 5, 4, 30});
  std::vector<int> dealt;
  for (const auto& c : g.liveCards) dealt.push_back(c->num);
  platform::Random r;
  EXPECT_EQ(dealt, referenceDeck(static_cast<std::uint32_t>(kSeconds), 10, r));
}

TEST(DeckTest, NoAnimalIsDealtAsTwoPairsAndTenPairsUseAllTen) {
  Harness h;
  Game& g = game(h.app);
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    for (const auto& size : kSizes) {
      h.app.random().seed(seed);
      g.create(nullptr, size);
      std::map<int, int> counts;
      for (const auto& c : g.liveCards) counts[c->num]++;
      // One distinct number per pair. For 5 by 4 that makes ten, and with the range checked below
      // they must be 1 to 10.
      EXPECT_EQ(counts.size(), static_cast<std::size_t>(size.rows * size.cols / 2));
      for (const auto& [num, n] : counts) {
        EXPECT_EQ(n, 2) << "animal " << num << ", seed " << seed;
        EXPECT_GE(num, 1);
        EXPECT_LE(num, 10);
      }
      g.destroy();
    }
  }
}

// Exact chance of each animal being in a deck of `pairs` pairs, over every order of picks.
void inclusion(std::vector<int> pool, int pairs, double p, std::map<int, double>& out) {
  // Walks each possible order of picks, multiplying the chances along the way; three pairs out of
  // ten make 10 * 9 * 8 = 720 orders.
  if (pairs == 0) return;
  const int m = static_cast<int>(pool.size());
  for (int j = 1; j <= m; ++j) {
    // With ten left, the two ends weigh 1 / 18 each and the eight others 1 / 9, which adds up to
    // 1. A single number left is certain, and handling it apart avoids dividing by zero.
    const double w = m == 1 ? 1 : (j == 1 || j == m) ? 1.0 / (2 * (m - 1)) : 1.0 / (m - 1);
    // An animal's chance is the sum over the paths that pick it at some point, so the values in
    // `out` add up to the number of pairs, not to 1.
    out[pool[j - 1]] += p * w;
    auto rest = pool;
    rest.erase(rest.begin() + j - 1);
    inclusion(rest, pairs - 1, p * w, out);
  }
}

TEST(DeckTest, SmallestAndLargestLeftAreHalfAsLikelyToBePicked) {
  Harness h;
  Game& g = game(h.app);
  std::map<int, double> expected;
  inclusion({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3, 1, expected);
  const int boards = 6000;
  std::map<int, int> seen;
  for (int b = 0; b < boards; ++b) {
    // Fixed seeds, one per board, make the sample the same on each run.
    h.app.random().seed(static_cast<std::uint32_t>(50000 + b));
    g.create(nullptr, Preset{"farm", 3, 2, 30});
    for (const auto& c : g.liveCards) seen[c->num]++;
    g.destroy();
  }
  for (int num = 1; num <= 10; ++num) {
    const double p = expected[num];
    // The spread of a yes-or-no count over 6000 boards: near p = 0.3 it is about 35, so the check
    // allows about 177 boards either way.
    const double sigma = std::sqrt(boards * p * (1 - p));
    // `seen` counts cards, and a dealt animal has two, hence the halving.
    EXPECT_NEAR(seen[num] / 2.0, boards * p, 5 * sigma) << "animal " << num << " expected " << p;
  }
  EXPECT_LT(expected[1], expected[5]);
  EXPECT_LT(expected[10], expected[5]);
}

TEST(RoundedRandomTest, EndsComeUpHalfAsOften) {
  platform::headless::Runner runner;
  auto& app = runner.app();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(roundedRandom(app, 1, 1), 1);
  struct Case {
    int a, b, draws;
  };
  // More values need more draws: 140000 draws over 300 to 1000 give about 200 for an inner value
  // and 100 for an end.
  for (const Case c : {Case{1, 2, 20000}, Case{1, 10, 36000}, Case{4, 9, 20000}, Case{300, 1000, 140000}}) {
    SCOPED_TRACE(std::to_string(c.a) + ".." + std::to_string(c.b));
    app.random().seed(static_cast<std::uint32_t>(c.b));
    std::map<int, int> seen;
    for (int i = 0; i < c.draws; ++i) seen[roundedRandom(app, c.a, c.b)]++;
    // The map is sorted by key, so its first and last entries are the smallest and largest numbers
    // drawn.
    EXPECT_EQ(seen.begin()->first, c.a);
    EXPECT_EQ(seen.rbegin()->first, c.b);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.b - c.a + 1));
    const int n = c.b - c.a + 1;
    for (const auto& [v, count] : seen) {
      // For 1 to 10 an end has a chance of 1 / 18 and an inner number 1 / 9, so 36000 draws give
      // about 2000 and 4000.
      const double p = (v == c.a || v == c.b) ? 1.0 / (2 * (n - 1)) : 1.0 / (n - 1);
      EXPECT_NEAR(count, c.draws * p, 5 * std::sqrt(c.draws * p * (1 - p)) + 1) << v;
    }
  }
}

TEST(RoundedRandomTest, FractionalBoundsGiveWholeNumbersWithinReach) {
  platform::headless::Runner runner;
  auto& app = runner.app();
  const double x = 195.75;
  int lowest = 100000, highest = -100000;
  for (int i = 0; i < 20000; ++i) {
    const int v = roundedRandom(app, x - 190, x + 190);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
  }
  // The bounds are 5.75 and 385.75. Rounding takes them to 6 and 386, so the highest result lies
  // slightly beyond the upper bound.
  EXPECT_EQ(lowest, 6);
  EXPECT_EQ(highest, 386);
}

// The last pair tapped frame by frame across the end of the countdown, on the smallest hard
// board: whichever comes first, the last match or the time, decides, and nothing after it.
TEST(GameOverTest, ABoardHasExactlyOneResultWhenTheLastPairEndsNearTheTime) {
  const Preset hard{"farm", 3, 2, 15};
  const int timeUp = 15 * platform::framesPerSecond;
  // Starts early enough for the pair's turn, about 15 frames, to finish before the countdown does,
  // and ends with taps made after time has run out.
  for (int tapAt = timeUp - 25; tapAt <= timeUp + 3; ++tapAt) {
    SCOPED_TRACE("last pair tapped on frame " + std::to_string(tapAt));
    Harness h;
    Game& g = game(h.app);
    h.app.scenes().gotoScene("play", platform::Effect::none, 0, {{"board", hard}});
    ASSERT_TRUE(g.boardLayers);
    // Clears two of the three pairs. Taking the front card each time works because matched cards
    // leave `liveCards`, and the 20 frames let a pair finish turning and be judged.
    for (int pair = 0; pair < 2; ++pair) {
      Card* a = g.liveCards.front().get();
      h.tap(*a->back);
      h.tap(*testing::partnerOf(g, a)->back);
      h.runner.step(20);
    }
    Card* a = g.liveCards.front().get();
    Card* b = testing::partnerOf(g, a);
    // Stops one frame short, so the taps queued next are handled on frame `tapAt` itself.
    h.runner.runUntil([&] { return h.app.frameNumber() >= tapAt - 1; });
    h.tap(*a->back);
    h.tap(*b->back);
    h.runner.step(90);  // past the turn, the 45 frames before a win and the overlay's entry

    EXPECT_EQ(h.count("onGameOver"), 1);
    const int won = h.count("onSFX:win");
    const int lost = h.count("onSFX:lose");
    EXPECT_EQ(won + lost, 1);
    int overlays = 0;
    // Each comparison adds 1 or 0, so showing both overlays, or one of them twice, would give 2.
    for (const auto& r : h.requests()) overlays += r == "showOverlay:won" || r == "showOverlay:lost";
    EXPECT_EQ(overlays, 1);
    // A pair judged after the time ran out is not counted either.
    EXPECT_EQ(h.count("onScore"), won ? 3 : 2);
    EXPECT_EQ(huds(h.app).matchesText->text, won ? "Matches: 3" : "Matches: 2");
  }
}

}  // namespace
}  // namespace quilbo
