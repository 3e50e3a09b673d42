/*
 * Checks the menus as a player meets them: where the buttons stand and how they look, what a press
 * asks of the scene manager, and that a press dragged away asks nothing. The two parameterised
 * suites take their cases from rows of data and give every case a Session of its own. The preset
 * run goes through a single Session instead, so each round has to lead back to the title before
 * the next can start. What the app did is read from the Session's log, from a mark taken just
 * before the action.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ifc/difficultyMenu.hpp"
#include "ifc/session.hpp"
#include "scripts/huds.hpp"

namespace quilbo::testing {
namespace {

using ::testing::ElementsAre;

enum class Kind { push, toggle };
// Where the label hangs: with group its parent is a group inside the scene's view, with view it is
// a direct child of the view.
enum class Holder { group, view };

struct ButtonRow {
  std::string overlay;
  std::string label;
  double y;
  Kind kind;
  double labelSize;
  platform::Color unselStroke;
  Holder holder;
};
// googletest finds this by the namespace of its argument, so it has to stay beside ButtonRow. A
// failing case is then named by overlay and label.
void PrintTo(const ButtonRow& r, std::ostream* os) { *os << r.overlay << " " << r.label; }

const platform::Color black{0, 0, 0};
const platform::Color grey{51, 51, 51};

std::vector<ButtonRow> buttonRows() {
  std::vector<ButtonRow> rows = {
      {"mainMenu", "Easy", 392, Kind::push, 28, black, Holder::group},
      {"mainMenu", "Medium", 462, Kind::push, 28, black, Holder::group},
      {"mainMenu", "Hard", 532, Kind::push, 28, black, Holder::group},
      {"mainMenu", "Options", 932, Kind::push, 28, grey, Holder::group},
  };
  const std::pair<const char*, const char*> menus[] = {
      {"easyMenu", "Easy"}, {"mediumMenu", "Medium"}, {"hardMenu", "Hard"}};
  const char* tiles[] = {"6", "8", "12", "16", "20"};
  for (const auto& [menu, name] : menus) {
    // The presets stand 70 apart from 312 down, so the fifth, 20 tiles, is at 312 + 70 * 4 = 592.
    for (int i = 0; i < 5; ++i)
      rows.push_back(
          {menu, std::string(tiles[i]) + " Tiles " + name, 312.0 + 70 * i, Kind::push, 28, black, Holder::group});
    rows.push_back({menu, "Back", 932, Kind::toggle, 24, grey, Holder::view});
  }
  return rows;
}

// Leaves the session on the given overlay. "mainMenu" needs no branch, as toTitle already ends
// there. The function returns void because ASSERT_EQ can be used only in such functions.
void openOverlay(Session& s, const std::string& overlay) {
  s.toTitle();
  if (overlay == "easyMenu") s.openMenu("Easy");
  if (overlay == "mediumMenu") s.openMenu("Medium");
  if (overlay == "hardMenu") s.openMenu("Hard");
  ASSERT_EQ(s.app.scenes().currentOverlay(), overlay);
}

class MenuButton : public ::testing::TestWithParam<ButtonRow> {};

TEST_P(MenuButton, StandsWhereItShouldInTheSharedStyle) {
  const auto& row = GetParam();
  Session s;
  openOverlay(s, row.overlay);
  auto* label = s.label(row.label);
  auto* unsel = s.unselRect(row.label);
  auto* sel = s.selRect(row.label);
  ASSERT_TRUE(label && unsel && sel);
  auto& view = s.app.scenes().find(row.overlay)->view();
  // Both sides are bools, so each line checks two ways: a grouped label must not sit directly in
  // the view, and one held by the view must not sit a level deeper.
  EXPECT_EQ(label->parent() == &view, row.holder == Holder::view);
  EXPECT_EQ(label->parent()->parent() == &view, row.holder == Holder::group);

  for (auto* rect : {unsel, sel}) {
    EXPECT_EQ(rect->x, 300);
    EXPECT_EQ(rect->y, row.y);
    EXPECT_EQ(rect->width, 250);
    EXPECT_EQ(rect->height, 50);
    EXPECT_EQ(rect->fill, platform::Fill(platform::Color{253, 229, 0}));
    EXPECT_EQ(rect->strokeWidth, 2);
  }
  EXPECT_EQ(unsel->stroke, row.unselStroke);
  // The outer parentheses keep the commas in the braces from being read as further macro
  // arguments.
  EXPECT_EQ(sel->stroke, (platform::Color{255, 255, 255}));
  EXPECT_TRUE(unsel->visible);
  EXPECT_FALSE(sel->visible);
  EXPECT_EQ(label->size, row.labelSize);
  EXPECT_EQ(label->color, (platform::Color{1, 15, 42}));
  EXPECT_EQ(label->font, "DroidSans-Bold.ttf");
  EXPECT_EQ(label->x, 300);
  EXPECT_EQ(label->y, row.y);

  // A push button is at rest again once pressed; a toggle keeps the look it was pressed into.
  platform::Ref<platform::Rect> selLook(sel);
  // No settle follows, since the look has to be read while the menu is still on its way out.
  s.press(row.label);
  ASSERT_TRUE(selLook);  // still on screen while its overlay leaves
  EXPECT_EQ(selLook->visible, row.kind == Kind::toggle);
}

// Gives 22 cases: four on the main menu, then five presets and "Back" on each of three menus.
INSTANTIATE_TEST_SUITE_P(Menus, MenuButton, ::testing::ValuesIn(buttonRows()));

// With one child in the view and one parent for the first and last button, no second group can
// have crept in.
TEST(Menus, TheFourButtonsOfTheMainMenuShareOneGroup) {
  Session s;
  s.toTitle();
  auto& view = s.app.scenes().find("mainMenu")->view();
  ASSERT_EQ(view.numChildren(), 1u);
  EXPECT_EQ(s.label("Options")->parent(), s.label("Easy")->parent());
}

// Every preset, in one run: pressed from its menu, the play screen gets exactly its record.
TEST(Menus, EachPresetStartsItsOwnBoard) {
  struct Expected {
    Difficulty difficulty;
    std::string label;
    Preset preset;
  };
  std::vector<Expected> table;
  const std::pair<Difficulty, const char*> difficulties[] = {
      {Difficulty::easy, "Easy"}, {Difficulty::medium, "Medium"}, {Difficulty::hard, "Hard"}};
  // Read the two arrays in step: 3 by 2, 4 by 2, 4 by 3, 4 by 4 and 5 by 4 give 6, 8, 12, 16 and
  // 20 tiles. All difficulties share these sizes and differ in the seconds alone.
  const int rows[] = {3, 4, 4, 4, 5}, cols[] = {2, 2, 3, 4, 4};
  const int seconds[3][5] = {{120, 180, 240, 300, 360}, {30, 40, 50, 80, 110}, {15, 20, 25, 40, 55}};
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 5; ++i)
      table.push_back({difficulties[d].first,
                       std::to_string(rows[i] * cols[i]) + " Tiles " + difficulties[d].second,
                       {"farm", rows[i], cols[i], seconds[d][i]}});
  // The two the players see most, spelt out.
  EXPECT_EQ(table[12].label, "12 Tiles Hard");
  // Index 12 is 5 * 2 + 2, the third preset of the third difficulty, so the order in which the
  // loops fill the table matters here.
  EXPECT_EQ(table[12].preset, (Preset{"farm", 4, 3, 25}));
  EXPECT_EQ(table[4].label, "20 Tiles Easy");
  EXPECT_EQ(table[4].preset, (Preset{"farm", 5, 4, 360}));

  Session s;
  s.toTitle();
  for (const auto& e : table) {
    SCOPED_TRACE(e.label);
    const auto from = s.mark();
    s.play(e.difficulty == Difficulty::easy ? "Easy" : e.difficulty == Difficulty::medium ? "Medium" : "Hard", e.label);
    // Makes an object with the single key "board". Its dump is compared as text with the logged
    // parameters, so an extra or missing field fails.
    const nlohmann::json params = {{"board", e.preset}};
    // The match is exact in number and order: one click opens the menu, one picks the preset, and
    // nothing else may be logged as a step.
    EXPECT_THAT(steps(s, from), ElementsAre("sfx click", "hideOverlay mainMenu slideRight 500",
                                            "showOverlay " + std::string(menuName(e.difficulty)) + " fromLeft 500",
                                            "sfx click", "goto playGUI slideLeft 500 " + params.dump()));
    auto& g = game(s.app);
    EXPECT_EQ(g.rows, e.preset.rows);
    EXPECT_EQ(g.cols, e.preset.cols);
    EXPECT_EQ(g.images, "farm");
    EXPECT_EQ(g.duration, e.preset.duration);
    EXPECT_EQ(s.cards().size(), static_cast<std::size_t>(e.preset.rows * e.preset.cols));
    // The next round looks for its difficulty button on the title, so the way back has to be
    // finished first.
    s.press("Menu");
    s.settle();
  }
}

TEST(Menus, PresetRecordsAreMadeAfreshEachTime) {
  auto a = presets(Difficulty::medium);
  a[0].duration = 999;
  EXPECT_EQ(presets(Difficulty::medium)[0].duration, 30);
  // The temporary Session lives to the end of the full expression, so its app is still there for
  // the call. The 20 is 5 rows by 4 columns.
  EXPECT_EQ(presetLabel(Session().app, Preset{"farm", 5, 4, 55}, Difficulty::hard), "20 Tiles Hard");
}

struct Drag {
  std::string overlay;
  std::string label;
};
void PrintTo(const Drag& d, std::ostream* os) { *os << d.overlay << " " << d.label; }

class DraggedOff : public ::testing::TestWithParam<Drag> {};

// The rectangles measure 250 by 50, so from the middle a finger leaves the button after 125
// sideways or 25 down. The move of 200 and 45 clears both edges before the lift.
TEST_P(DraggedOff, APressDraggedOffAButtonDoesNothing) {
  Session s;
  openOverlay(s, GetParam().overlay);
  auto* unsel = s.unselRect(GetParam().label);
  ASSERT_NE(unsel, nullptr);
  const auto from = s.mark();
  const double x = unsel->x, y = unsel->y;
  s.runner.touch(platform::TouchPhase::began, x, y);
  s.runner.touch(platform::TouchPhase::moved, x + 200, y + 45);
  s.runner.touch(platform::TouchPhase::ended, x + 200, y + 45);
  s.runner.step();
  // A slide takes 500 ms, so a second of frames would bring out a late reaction before the log is
  // read.
  s.runner.runFor(1000);
  EXPECT_TRUE(steps(s, from).empty());
  EXPECT_EQ(s.app.scenes().currentOverlay(), GetParam().overlay);
  EXPECT_TRUE(unsel->visible);
  EXPECT_FALSE(s.selRect(GetParam().label)->visible);
}

// Covers black and grey push buttons, a preset and the toggle "Back", which differ in how they are
// held or drawn.
INSTANTIATE_TEST_SUITE_P(Menus, DraggedOff,
                         ::testing::Values(Drag{"mainMenu", "Medium"}, Drag{"mainMenu", "Options"},
                                           Drag{"hardMenu", "12 Tiles Hard"}, Drag{"easyMenu", "Back"}));

}  // namespace
}  // namespace quilbo::testing
