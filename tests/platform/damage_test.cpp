#include "platform/damage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace platform {
namespace {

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

TEST(Damage, TheChangedAreaCoversWhatChangedBeforeAndAfterAndNoMore) {
  struct Case {
    const char* what;
    std::function<void(Board&)> change;
    std::optional<Bounds> covers;  // none: nothing changed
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
    const std::optional<Bounds> area = changedArea(before, board.list());
    ASSERT_EQ(area.has_value(), c.covers.has_value());
    if (!area) continue;
    EXPECT_TRUE(covers(*area, *c.covers)) << area->xMin << "," << area->yMin << " " << area->xMax << "," << area->yMax;
    if (c.within) {
      EXPECT_TRUE(covers(*c.within, *area));
    }
  }
}

}  // namespace
}  // namespace platform
