/*
 * Checks changedAreas by taking a draw list of a board before a change and another after it, and
 * examining the rectangles that come back. Board builds a small fixed scene, and three geometry
 * helpers serve the assertions. One test holds the union of the areas between a smallest and a
 * largest box for single changes; the other makes many distant changes and checks that the areas
 * stay separate and within a given count.
 */
#include "platform/damage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace platform {
namespace {

// Positions are centres: the 100 by 100 box at (100, 100) spans 50 to 150 both ways, and the 50 by
// 50 box at (400, 600) spans 375 to 425 by 575 to 625. The stage owns the objects, so the pointers
// last no longer than the board.
struct Board {
  Stage stage;
  Rect* back = nullptr;
  Rect* a = nullptr;
  Rect* b = nullptr;
  Text* label = nullptr;
  Board() {
    back = &stage.add<Rect>(600, 1024);
    back->x = 300;
    back->y = 512;
    a = &stage.add<Rect>(100, 100);
    a->x = 100;
    a->y = 100;
    b = &stage.add<Rect>(50, 50);
    b->x = 400;
    b->y = 600;
    label = &stage.add<Text>("12", systemFont, 20);
    label->x = 300;
    label->y = 20;
  }
  DrawList list() { return drawList(stage, Letterbox{}); }
};

bool covers(const Bounds& outer, const Bounds& inner) {
  return outer.xMin <= inner.xMin && outer.yMin <= inner.yMin && outer.xMax >= inner.xMax && outer.yMax >= inner.yMax;
}

// Starts from the first area rather than from a zero box, which would drag the origin into the
// union; no areas give an empty result.
std::optional<Bounds> unionOf(const std::vector<Bounds>& areas) {
  std::optional<Bounds> u;
  for (const Bounds& b : areas)
    u = u ? Bounds{std::min(u->xMin, b.xMin), std::min(u->yMin, b.yMin), std::max(u->xMax, b.xMax),
                   std::max(u->yMax, b.yMax)}
          : b;
  return u;
}

// Touching edges count as meeting, so areas that pass this check have a real gap between them.
bool meet(const Bounds& a, const Bounds& b) {
  return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

TEST(Damage, TheChangedAreaCoversWhatChangedBeforeAndAfterAndNoMore) {
  struct Case {
    const char* what;
    std::function<void(Board&)> change;
    std::optional<Bounds> covers;  // none: nothing changed
    // The largest box allowed; when empty, only the lower limit is checked. A move from 50..150 to
    // 150..250 must cover 50..250 and may spill over by 1.
    std::optional<Bounds> within;
  };
  const Case cases[] = {
      {"nothing", [](Board&) {}, std::nullopt, std::nullopt},
      {"a box moves", [](Board& t) { t.a->x = 200; }, Bounds{50, 50, 250, 150}, Bounds{49, 49, 251, 151}},
      {"a box goes", [](Board& t) { t.b->visible = false; }, Bounds{375, 575, 425, 625}, Bounds{374, 574, 426, 626}},
      {"a colour",
       [](Board& t) {
         t.b->fill = Color{1, 2, 3};
       },
       Bounds{375, 575, 425, 625}, Bounds{374, 574, 426, 626}},
      {"one goes on top of another", [](Board& t) { t.stage.toFront(*t.a); }, Bounds{50, 50, 150, 150}, std::nullopt},
      {"a text", [](Board& t) { t.label->text = "11"; }, Bounds{290, 10, 310, 30}, Bounds{200, -20, 400, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    const DrawList before = board.list();
    c.change(board);
    const std::vector<Bounds> areas = changedAreas(before, board.list());
    // Stops the test on a mismatch, because c.covers is dereferenced below whenever there are
    // areas.
    ASSERT_EQ(!areas.empty(), c.covers.has_value());
    if (areas.empty()) continue;
    const std::optional<Bounds> area = unionOf(areas);
    EXPECT_TRUE(covers(*area, *c.covers)) << area->xMin << "," << area->yMin << " " << area->xMax << "," << area->yMax;
    if (c.within) {
      EXPECT_TRUE(covers(*c.within, *area));
    }
  }
}

// Changes far apart (stars at both ends of the board) are painted apart, not as the box around
// them all; areas never overlap, and there are never more than asked for.
TEST(Damage, ChangesFarApartStayApartAndNeverOverlap) {
  Board board;
  std::vector<Rect*> stars;
  for (int i = 0; i < 12; ++i) {
    Rect& star = board.stage.add<Rect>(10, 10);
    star.x = 20 + 50 * i;
    star.y = i % 2 ? 100 : 900;
    stars.push_back(&star);
  }
  const DrawList before = board.list();
  for (Rect* star : stars) star->y += 4;
  // Twelve stars move: 16 leaves room for an area each, 3 forces merging, and 1 allows only a
  // single box.
  for (std::size_t most : {std::size_t{16}, std::size_t{3}, std::size_t{1}}) {
    SCOPED_TRACE(most);
    const std::vector<Bounds> areas = changedAreas(before, board.list(), most);
    ASSERT_FALSE(areas.empty());
    EXPECT_LE(areas.size(), most);
    for (Rect* star : stars) {
      // The star has already moved down by 4, so y - 9 is its old top edge and y + 5 its new
      // bottom edge.
      const Bounds moved{star->x - 5, star->y - 9, star->x + 5, star->y + 5};
      EXPECT_TRUE(std::any_of(areas.begin(), areas.end(), [&](const Bounds& a) { return covers(a, moved); }));
    }
    for (std::size_t i = 0; i < areas.size(); ++i)
      for (std::size_t j = i + 1; j < areas.size(); ++j) EXPECT_FALSE(meet(areas[i], areas[j]));
    double painted = 0;
    for (const Bounds& a : areas) painted += a.width() * a.height();
    // Apart, the stars' rows are painted, not the middle of the board between them.
    if (most > 1) {
      // The limit is 153600. One box around all the stars would be 560 by 814, about 456000, which
      // is why a count of 1 is exempt.
      EXPECT_LT(painted, 600.0 * 1024 / 4);
    }
  }
}

}  // namespace
}  // namespace platform
