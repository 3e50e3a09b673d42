#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "ifc/resultOverlay.hpp"
#include "ifc/session.hpp"
#include "scripts/sound.hpp"
#include "shared.hpp"

namespace quilbo::testing {
namespace {

using ::testing::ElementsAre;

platform::DeviceProfile screen(double width, double height) {
  platform::DeviceProfile p;
  p.screenWidth = width;
  p.screenHeight = height;
  return p;
}

struct ResultRow {
  std::string overlay;
  std::string title;
  platform::Color fill;
  platform::Color shadow;
};
void PrintTo(const ResultRow& r, std::ostream* os) { *os << r.overlay; }

class ResultOverlayLook : public ::testing::TestWithParam<ResultRow> {};

// Shown over a game in play, as the board shows it.
TEST_P(ResultOverlayLook, DimsTheBoardAndNamesTheResult) {
  const auto& row = GetParam();
  Session s;
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  s.app.scenes().showOverlay(row.overlay, platform::Effect::fromTop, 500);
  auto* scene = dynamic_cast<ResultOverlay*>(s.app.scenes().find(row.overlay));
  ASSERT_NE(scene, nullptr);
  auto& view = scene->view();
  ASSERT_EQ(view.numChildren(), 5u);  // dimming, title, the Menu button's two rectangles and label

  auto* dim = platform::as<platform::Rect>(&view.child(0));
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(scene->dim.get(), dim);
  EXPECT_EQ(dim->width, 10000);
  EXPECT_EQ(dim->height, 10000);
  EXPECT_EQ(dim->x, 300);
  EXPECT_EQ(dim->y, 512);
  EXPECT_EQ(dim->fill, platform::Fill(platform::Color{1, 15, 42}));
  EXPECT_DOUBLE_EQ(dim->alpha, 0.3);

  auto* title = platform::as<platform::Text>(&view.child(1));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, row.title);
  EXPECT_EQ(title->font, "Galindo-Regular.ttf");
  EXPECT_EQ(title->size, 100);
  EXPECT_EQ(title->x, 300);
  EXPECT_EQ(title->y, 487);
  EXPECT_EQ(title->color, row.fill);
  EXPECT_EQ(title->highlight, (platform::Color{255, 255, 255}));
  EXPECT_EQ(title->shadow, row.shadow);

  s.runner.runFor(250);
  EXPECT_GT(dim->alpha, 0.3);
  EXPECT_LT(dim->alpha, 0.8);
  s.runner.runFor(250);
  EXPECT_DOUBLE_EQ(dim->alpha, 0.8);
  s.settle();

  auto* unsel = s.unselRect("Menu");
  ASSERT_NE(unsel, nullptr);
  EXPECT_EQ(unsel->parent(), &view);  // the overlay's, above the board's own
  EXPECT_EQ(unsel->stroke, (platform::Color{0, 0, 0}));
  EXPECT_EQ(s.label("Menu")->size, 28);

  // Leaving: the dimming fades out in 300 ms while the screens slide, though the board's
  // teardown stops every application tween as the play screen begins to leave.
  platform::Ref<platform::Rect> dimming(dim);
  s.press("Menu");
  ASSERT_TRUE(dimming);
  s.runner.runFor(300 - 1000.0 / 30);
  ASSERT_TRUE(dimming);
  EXPECT_GT(dimming->alpha, 0);
  s.runner.step();  // 300 ms after the press
  EXPECT_DOUBLE_EQ(dimming->alpha, 0);
  s.settle();
  EXPECT_FALSE(dimming);
  EXPECT_EQ(s.app.scenes().find(row.overlay), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Results, ResultOverlayLook,
                         ::testing::Values(ResultRow{"won", "You Won!", {51, 255, 51}, {0, 255, 76.5}},
                                           ResultRow{"lost", "You Lost!", {255, 51, 51}, {255, 0, 76.5}}));

class MenuButtonEdge : public ::testing::TestWithParam<platform::DeviceProfile> {};

TEST_P(MenuButtonEdge, StandsTwentyFiveUnitsAboveTheBottomOfTheVisibleArea) {
  Session s({.profile = GetParam()});
  s.toTitle();
  s.play("Medium", "6 Tiles Medium");
  s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "lost"; });
  s.settle();
  const double bottom = s.app.device().edges().bottom;
  auto* unsel = s.unselRect("Menu");
  ASSERT_NE(unsel, nullptr);
  EXPECT_EQ(unsel->parent(), &s.app.scenes().find("lost")->view());
  EXPECT_DOUBLE_EQ(unsel->contentBounds().yMax, bottom - 25);
  EXPECT_DOUBLE_EQ(unsel->x, 300);
}

// As tall as the content area, taller (margins below and above), and wider (no margin below).
INSTANTIATE_TEST_SUITE_P(Screens, MenuButtonEdge,
                         ::testing::Values(screen(600, 1024), screen(600, 1300), screen(1080, 1024)));

// The time runs out while the last pair is turning: lost comes at once and stays, the board's one result.
TEST(Results, ThePairFinishingAfterTheTimeRanOutLeavesTheLoss) {
  Session s;
  s.toTitle();
  s.play("Hard", "6 Tiles Hard");
  const double created = s.find("playGUI.create")->time;
  auto cards = s.cards();
  std::sort(cards.begin(), cards.end(), [](Card* a, Card* b) { return a->num < b->num; });
  auto tap = [&](Card* c) {
    const auto p = c->localToContent({0, 0});
    s.runner.tap(p.x, p.y);
  };
  for (int i = 0; i < 4; ++i) tap(cards[i]);
  s.runner.runFor(1000);
  s.runner.runUntil([&] { return s.app.now() >= created + 15000 - 300; });
  ASSERT_EQ(s.count("showOverlay lost fromTop 500"), 0);
  tap(cards[4]);
  tap(cards[5]);
  s.runner.runFor(3000);
  EXPECT_EQ(s.count("showOverlay lost fromTop 500"), 1);
  EXPECT_EQ(s.count("showOverlay won fromTop 500"), 0);
  EXPECT_EQ(s.app.scenes().currentOverlay(), "lost");
  EXPECT_NE(s.label("You Lost!"), nullptr);
  EXPECT_EQ(s.label("You Won!"), nullptr);
  s.press("Menu");
  s.settle();
  EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
  EXPECT_EQ(s.label("You Lost!"), nullptr);
}

// ---- Options ----

struct Options : ::testing::Test {
  Options() {
    s.toTitle();
    s.openMenu("Options");
  }
  bool selectedLook(const std::string& label) { return s.selRect(label)->visible && !s.unselRect(label)->visible; }
  std::vector<std::string> sound(std::size_t from) {
    return s.since(from, {"audio play", "audio pause", "audio resume", "sfx "});
  }
  Session s;
};

const std::string click = "audio play 2 sounds/sfx/sound-buttonpress.wav 0 0";

TEST_F(Options, MusicStartsPausesAndResumesWithoutAFade) {
  auto& flags = shared(s.app);
  auto from = s.mark();
  s.press("Music");
  EXPECT_THAT(sound(from), ElementsAre("audio play 1 sounds/music/sound-music-3a.wav -1 3000", "sfx click", click));
  EXPECT_TRUE(flags.sTrackEn);
  EXPECT_TRUE(selectedLook("Music"));

  s.runner.runFor(1000);  // the click has finished with its channel
  from = s.mark();
  s.press("Music");
  EXPECT_THAT(sound(from), ElementsAre("audio pause 1", "sfx click", click));
  EXPECT_FALSE(flags.sTrackEn);
  EXPECT_FALSE(selectedLook("Music"));

  s.runner.runFor(1000);
  from = s.mark();
  s.press("Music");
  EXPECT_THAT(sound(from), ElementsAre("audio resume 1", "sfx click", click));
  EXPECT_TRUE(flags.sTrackEn);

  s.runner.runFor(1000);
  from = s.mark();
  s.press("Music");
  EXPECT_THAT(sound(from), ElementsAre("audio pause 1", "sfx click", click));
  EXPECT_FALSE(flags.sTrackEn);
  EXPECT_EQ(s.count("audio loadStream sounds/music/sound-music-3a.wav"), 1);
}

TEST_F(Options, EffectsOffAreSilentAndOnAgainAreHeard) {
  auto& flags = shared(s.app);
  auto from = s.mark();
  s.press("SFX");
  EXPECT_TRUE(sound(from).empty());
  EXPECT_FALSE(flags.sfxEn);
  EXPECT_TRUE(selectedLook("SFX"));

  from = s.mark();
  s.press("Music");  // its click is posted, and not heard
  EXPECT_THAT(sound(from), ElementsAre("audio play 1 sounds/music/sound-music-3a.wav -1 3000", "sfx click"));

  from = s.mark();
  s.press("SFX");
  EXPECT_THAT(sound(from), ElementsAre("sfx click", click));
  EXPECT_TRUE(flags.sfxEn);
  EXPECT_FALSE(selectedLook("SFX"));

  s.runner.runFor(1000);
  from = s.mark();
  s.press("SFX");
  s.press("SFX");
  EXPECT_THAT(sound(from), ElementsAre("sfx click", click));
}

TEST_F(Options, TogglesStartOffAtEveryVisitWhateverTheFlags) {
  s.press("Music");
  s.press("SFX");
  s.press("Back");
  s.settle();
  s.openMenu("Options");
  EXPECT_TRUE(shared(s.app).sTrackEn);
  EXPECT_FALSE(shared(s.app).sfxEn);
  EXPECT_FALSE(selectedLook("Music"));
  EXPECT_FALSE(selectedLook("SFX"));
  EXPECT_FALSE(selectedLook("Back"));
  const auto from = s.mark();
  s.press("Music");
  EXPECT_THAT(sound(from), ElementsAre("audio pause 1", "sfx click"));
  EXPECT_TRUE(selectedLook("Music"));
  EXPECT_FALSE(shared(s.app).sTrackEn);
}

TEST_F(Options, ButtonsStandInTheBackButtonsStyle) {
  const std::pair<const char*, double> rows[] = {{"Music", 467}, {"SFX", 557}, {"Back", 932}};
  for (const auto& [label, y] : rows) {
    SCOPED_TRACE(label);
    auto* unsel = s.unselRect(label);
    ASSERT_NE(unsel, nullptr);
    EXPECT_EQ(unsel->x, 300);
    EXPECT_EQ(unsel->y, y);
    EXPECT_EQ(unsel->width, 250);
    EXPECT_EQ(unsel->height, 50);
    EXPECT_EQ(unsel->stroke, (platform::Color{51, 51, 51}));
    EXPECT_EQ(s.selRect(label)->stroke, (platform::Color{255, 255, 255}));
    EXPECT_EQ(s.label(label)->size, 24);
    EXPECT_EQ(s.label(label)->color, (platform::Color{1, 15, 42}));
  }
}

}  // namespace
}  // namespace quilbo::testing
