/*
 * Checks the overlays laid over a scene: the won and lost results above a board, and the options
 * with their two toggles. The result tests look at the overlay's objects while time advances by
 * set amounts, following the dimming in and out and the button's distance from the safe bottom
 * edge. The options tests press toggles and compare three things that must agree: the shared
 * flags, the audio entries in the log, and the look and label on screen. The last test goes
 * through the draw list, pairing what is painted for "on" and "off" to find a difference with
 * enough contrast.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ifc/resultOverlay.hpp"
#include "ifc/session.hpp"
#include "platform/drawlist.hpp"
#include "scripts/sound.hpp"
#include "shared.hpp"

namespace quilbo::testing {
namespace {

using ::testing::ElementsAre;

// Insets are given from the top round to the bottom, so {44, 0, 34, 0} takes 44 above and 34
// below.
platform::DeviceProfile screen(double width, double height, platform::Insets insets = {}) {
  platform::DeviceProfile p;
  p.screenWidth = width;
  p.screenHeight = height;
  p.insets = insets;
  return p;
}

struct ResultRow {
  std::string overlay;
  std::string title;
  platform::Color fill;
  platform::Color shadow;
};
// Lets GoogleTest print the overlay's name in place of the row's raw bytes.
void PrintTo(const ResultRow& r, std::ostream* os) { *os << r.overlay; }

class ResultOverlayLook : public ::testing::TestWithParam<ResultRow> {};

// Shown over a game in play, as the board shows it.
TEST_P(ResultOverlayLook, DimsTheBoardAndNamesTheResult) {
  const auto& row = GetParam();
  Session s;
  s.toTitle();
  s.play("Easy", "6 Tiles Easy");
  // Shown directly, with no game won or lost, so the checks below see the overlay before any time
  // has passed and the dimming still at its first value.
  s.app.scenes().showOverlay(row.overlay, platform::Effect::fromTop, 500);
  auto* scene = dynamic_cast<ResultOverlay*>(s.app.scenes().find(row.overlay));
  ASSERT_NE(scene, nullptr);
  auto& view = scene->view();
  ASSERT_EQ(view.numChildren(), 5u);  // dimming, title, the Menu button's two rectangles and label

  auto* dim = platform::as<platform::Rect>(&view.child(0));
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ(scene->dim.get(), dim);
  // Far larger than the 600 by 1024 content area and centred on it, so the margins of a taller or
  // wider screen are dimmed too.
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

  // Halfway through the 500 ms. Bounds on both sides prove that the fade is running without fixing
  // its curve.
  s.runner.runFor(250);
  EXPECT_GT(dim->alpha, 0.3);
  EXPECT_LT(dim->alpha, 0.8);
  s.runner.runFor(250);
  EXPECT_DOUBLE_EQ(dim->alpha, 0.8);
  s.settle();

  // Looked up after settling, when the slide from the top is over.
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
  // One frame short of 300 ms at 30 frames a second, so the fade must not have ended yet; the
  // single step after it lands on the end.
  s.runner.runFor(300 - 1000.0 / 30);
  ASSERT_TRUE(dimming);
  EXPECT_GT(dimming->alpha, 0);
  s.runner.step();  // 300 ms after the press
  EXPECT_DOUBLE_EQ(dimming->alpha, 0);
  s.settle();
  // The reference does not keep the rectangle alive: it turns empty once the overlay is destroyed,
  // which the settling above allows for.
  EXPECT_FALSE(dimming);
  EXPECT_EQ(s.app.scenes().find(row.overlay), nullptr);
}

// Shadow channels such as 76.5 are fractions, compared exactly, so rounding them to whole numbers
// in the overlay would fail the test.
INSTANTIATE_TEST_SUITE_P(Results, ResultOverlayLook,
                         ::testing::Values(ResultRow{"won", "You Won!", {51, 255, 51}, {0, 255, 76.5}},
                                           ResultRow{"lost", "You Lost!", {255, 51, 51}, {255, 0, 76.5}}));

class MenuButtonEdge : public ::testing::TestWithParam<platform::DeviceProfile> {};

// Above the home indicator or the gesture bar where there is one.
TEST_P(MenuButtonEdge, StandsTwentyFiveUnitsAboveTheBottomOfTheSafeArea) {
  Session s({.profile = GetParam()});
  s.toTitle();
  s.play("Medium", "6 Tiles Medium");
  // No card is touched, so the medium board's 30 seconds run out by themselves.
  s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "lost"; });
  s.settle();
  // On a 600 by 1024 screen the edge is at 1024 and the button must end at 999; with 34 taken
  // below, the safe edge is 990 and the button ends at 965.
  const double bottom = s.app.device().edges().bottom - s.app.device().safeInsets().bottom;
  auto* unsel = s.unselRect("Menu");
  ASSERT_NE(unsel, nullptr);
  // The board has a Menu button as well, so this makes sure the one measured is the overlay's.
  EXPECT_EQ(unsel->parent(), &s.app.scenes().find("lost")->view());
  EXPECT_DOUBLE_EQ(unsel->contentBounds().yMax, bottom - 25);
  EXPECT_DOUBLE_EQ(unsel->x, 300);
}

// As tall as the content area, taller (margins below and above), and wider (no margin below);
// then a bottom inset with no margin below, and one smaller than the margin below.
INSTANTIATE_TEST_SUITE_P(Screens, MenuButtonEdge,
                         ::testing::Values(screen(600, 1024), screen(600, 1300), screen(1080, 1024),
                                           screen(600, 1024, {44, 0, 34, 0}), screen(600, 1300, {44, 0, 34, 0})));

// The time runs out while the last pair is turning: lost comes at once and stays, the board's one result.
TEST(Results, ThePairFinishingAfterTheTimeRanOutLeavesTheLoss) {
  Session s;
  s.toTitle();
  s.play("Hard", "6 Tiles Hard");
  // The board's time is reckoned from the creation of the play scene, in milliseconds.
  const double created = s.find("playGUI.create")->time;
  auto cards = s.cards();
  // Puts the two cards of a pair side by side: 0 and 1, 2 and 3, 4 and 5.
  std::sort(cards.begin(), cards.end(), [](Card* a, Card* b) { return a->num < b->num; });
  auto tap = [&](Card* c) {
    const auto p = c->localToContent({0, 0});
    s.runner.tap(p.x, p.y);
  };
  // Clears two of the three pairs, leaving one to be caught turning.
  for (int i = 0; i < 4; ++i) tap(cards[i]);
  s.runner.runFor(1000);
  // The hard six-tile board lasts 15 seconds. Stopping 300 ms before the end leaves room for the
  // last two taps but not for their flips to finish.
  s.runner.runUntil([&] { return s.app.now() >= created + 15000 - 300; });
  ASSERT_EQ(s.count("showOverlay lost fromTop 500"), 0);
  tap(cards[4]);
  tap(cards[5]);
  // Well past the end of the time and past the 1.5 seconds a win waits for its overlay, so a
  // second result would have shown by now.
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
  // Each test begins with the options open. The tests start from music off and effects on, as the
  // labels they press first show.
  Options() {
    s.toTitle();
    s.openMenu("Options");
  }
  // Asks for both halves, since a toggle showing both rectangles or neither has no proper look. A
  // label no longer on screen must not be passed, as the lookup would find no rectangle.
  bool selectedLook(const std::string& label) { return s.selRect(label)->visible && !s.unselRect(label)->visible; }
  // Keeps playing, pausing, resuming and the posted effects, and leaves out other audio entries
  // such as the loading of a stream.
  std::vector<std::string> sound(std::size_t from) {
    return s.since(from, {"audio play", "audio pause", "audio resume", "sfx "});
  }
  Session s;
};

// Logged when the click is really played. "sfx click" is the request for it, which is logged even
// when effects are off and nothing sounds.
const std::string click = "audio play 2 sounds/sfx/sound-buttonpress.wav 0 0";

TEST_F(Options, MusicStartsPausesAndResumesWithoutAFade) {
  auto& flags = shared(s.app);
  auto from = s.mark();
  // A label names the state before the press, so this switches the music on, and the same toggle
  // must then be looked up as "Music: On".
  s.press("Music: Off");
  EXPECT_THAT(sound(from), ElementsAre("audio play 1 sounds/music/sound-music-3a.wav -1 3000", "sfx click", click));
  EXPECT_TRUE(flags.sTrackEn);
  EXPECT_TRUE(selectedLook("Music: On"));

  s.runner.runFor(1000);  // the click has finished with its channel
  from = s.mark();
  s.press("Music: On");
  EXPECT_THAT(sound(from), ElementsAre("audio pause 1", "sfx click", click));
  EXPECT_FALSE(flags.sTrackEn);
  EXPECT_FALSE(selectedLook("Music: Off"));

  s.runner.runFor(1000);
  from = s.mark();
  s.press("Music: Off");
  // The second start resumes the paused channel and does not play the file from its beginning.
  EXPECT_THAT(sound(from), ElementsAre("audio resume 1", "sfx click", click));
  EXPECT_TRUE(flags.sTrackEn);

  s.runner.runFor(1000);
  from = s.mark();
  s.press("Music: On");
  EXPECT_THAT(sound(from), ElementsAre("audio pause 1", "sfx click", click));
  EXPECT_FALSE(flags.sTrackEn);
  // Four presses, one load: the stream is kept while the music is paused.
  EXPECT_EQ(s.count("audio loadStream sounds/music/sound-music-3a.wav"), 1);
}

TEST_F(Options, EffectsOffAreSilentAndOnAgainAreHeard) {
  auto& flags = shared(s.app);
  auto from = s.mark();
  s.press("SFX: On");
  // Switching effects off posts no click at all, unlike the Music press below, whose click is
  // posted but not played.
  EXPECT_TRUE(sound(from).empty());
  EXPECT_FALSE(flags.sfxEn);
  EXPECT_FALSE(selectedLook("SFX: Off"));

  from = s.mark();
  s.press("Music: Off");  // its click is posted, and not heard
  EXPECT_THAT(sound(from), ElementsAre("audio play 1 sounds/music/sound-music-3a.wav -1 3000", "sfx click"));

  from = s.mark();
  s.press("SFX: Off");
  // The click of the press that switches effects on is already heard, so the flag has to be set
  // before the click is played.
  EXPECT_THAT(sound(from), ElementsAre("sfx click", click));
  EXPECT_TRUE(flags.sfxEn);
  EXPECT_TRUE(selectedLook("SFX: On"));

  s.runner.runFor(1000);
  from = s.mark();
  s.press("SFX: On");
  s.press("SFX: Off");
  // Two presses but one click, that of the second.
  EXPECT_THAT(sound(from), ElementsAre("sfx click", click));
}

// Music switched on and effects off, then a new visit: the toggles show it, and pressing Music
// pauses the music as before.
TEST_F(Options, TogglesShowTheFlagsAtANewVisit) {
  s.press("Music: Off");
  s.press("SFX: On");
  s.press("Back");
  s.settle();
  s.openMenu("Options");
  EXPECT_TRUE(shared(s.app).sTrackEn);
  EXPECT_FALSE(shared(s.app).sfxEn);
  EXPECT_TRUE(selectedLook("Music: On"));
  EXPECT_FALSE(selectedLook("SFX: Off"));
  // Back kept its pressed look when the last visit ended; a new visit must show it at rest.
  EXPECT_FALSE(selectedLook("Back"));
  const auto from = s.mark();
  s.press("Music: On");
  EXPECT_THAT(sound(from), ElementsAre("audio pause 1", "sfx click"));
  EXPECT_FALSE(selectedLook("Music: Off"));
  EXPECT_FALSE(shared(s.app).sTrackEn);
}

TEST_F(Options, ButtonsStandInTheBackButtonsStyle) {
  const std::pair<const char*, double> rows[] = {{"Music: Off", 467}, {"SFX: On", 557}, {"Back", 932}};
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

// ---- What the toggles show ----

bool& flagOf(Session& s, const std::string& toggle) {
  // Returns a reference to the live flag, so calls after a press read the new value. A name other
  // than "Music" means the effects.
  return toggle == "Music" ? shared(s.app).sTrackEn : shared(s.app).sfxEn;
}

// The options overlay's label that names this toggle, whatever it says of its state.
platform::Text* toggleLabel(Session& s, const std::string& toggle) {
  auto* scene = s.app.scenes().find("optionsOverlay");
  // Null while the options are not open.
  if (!scene) return nullptr;
  for (const auto& child : scene->view().children()) {
    auto* text = platform::as<platform::Text>(child.get());
    // Matches the beginning of the text, so "Music" finds both "Music: On" and "Music: Off".
    if (text && text->text.rfind(toggle, 0) == 0) return text;
  }
  return nullptr;
}

struct ToggleRow {
  std::string toggle;
  bool startsOn;
  std::vector<bool> completes;  // each press: lifted over the toggle, or dragged off it first
};
void PrintTo(const ToggleRow& r, std::ostream* os) { *os << r.toggle << (r.startsOn ? " from on" : " from off"); }

class ToggleShowsItsFlag : public ::testing::TestWithParam<ToggleRow> {
 protected:
  // Selected exactly when on, and the label says which.
  void expectShows(bool on) {
    // Found afresh at each call by the toggle's name, because the text changes with the state; the
    // rectangles are then looked up by the text just read.
    auto* text = toggleLabel(s, row.toggle);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, row.toggle + (on ? ": On" : ": Off"));
    auto* sel = s.selRect(text->text);
    auto* unsel = s.unselRect(text->text);
    ASSERT_TRUE(sel && unsel);
    EXPECT_EQ(sel->visible, on);
    EXPECT_EQ(unsel->visible, !on);
  }
  void press(bool completes) {
    // Touches are sent by hand, since this press must also be able to leave the button before it
    // lifts.
    const auto c = toggleLabel(s, row.toggle)->localToContent({0, 0});
    s.runner.touch(platform::TouchPhase::began, c.x, c.y);
    s.runner.step();
    // The button reaches 125 units to each side of its centre, so 200 is outside it.
    const double liftX = completes ? c.x : c.x + 200;
    s.runner.touch(platform::TouchPhase::moved, liftX, c.y);
    s.runner.touch(platform::TouchPhase::ended, liftX, c.y);
    s.runner.step();
  }
  const ToggleRow& row = GetParam();
  Session s;
};

TEST_P(ToggleShowsItsFlag, OnEntryAndAfterEveryPress) {
  s.toTitle();
  s.openMenu("Options");
  // Reaches the start state by a real press, then leaves and returns, so that the first check is
  // made on a newly opened overlay and not on the toggle just pressed.
  if (flagOf(s, row.toggle) != row.startsOn) {  // set it on an earlier visit
    press(true);
    s.press("Back");
    s.settle();
    s.openMenu("Options");
  }
  ASSERT_EQ(flagOf(s, row.toggle), row.startsOn);
  expectShows(row.startsOn);
  // The expected state, kept apart from the program's and flipped by completed presses alone. For
  // Music from off with presses true, true, false, true it goes on, off, off, on.
  bool on = row.startsOn;
  for (std::size_t i = 0; i < row.completes.size(); ++i) {
    SCOPED_TRACE("press " + std::to_string(i + 1));
    press(row.completes[i]);
    if (row.completes[i]) on = !on;
    EXPECT_EQ(flagOf(s, row.toggle), on);
    expectShows(on);
  }
}

// Both toggles start once from on and once from off, and each row includes a press dragged away,
// which must change neither flag nor look.
INSTANTIATE_TEST_SUITE_P(Options, ToggleShowsItsFlag,
                         ::testing::Values(ToggleRow{"Music", false, {true, true, false, true}},
                                           ToggleRow{"Music", true, {true, false, true}},
                                           ToggleRow{"SFX", true, {true, true, false, true}},
                                           ToggleRow{"SFX", false, {true, false, true}}));

// WCAG's relative luminance and contrast ratio.
double luminance(platform::Color c) {
  auto linear = [](double v) {
    v /= 255;
    // Near black the curve is a straight line, above that a power. A channel of 51 becomes 0.2 and
    // then about 0.033.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(platform::Color a, platform::Color b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  // The lighter colour goes on top, so the order of the arguments does not matter. Results run
  // from 1 for equal colours to 21 for black on white; grey 51 on white gives 1.05 / 0.083, about
  // 12.6.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is painted on the toggle's area, from its own rectangles up.
std::vector<platform::DrawCommand> paintOf(Session& s, const std::string& toggle) {
  auto* text = toggleLabel(s, toggle);
  const auto area = s.unselRect(text->text)->contentBounds();
  // Both rectangles are noted because either may be the one showing.
  const std::uint64_t rects[] = {s.unselRect(text->text)->id(), s.selRect(text->text)->id()};
  std::vector<platform::DrawCommand> out;
  bool reached = false;
  for (const auto& c : platform::drawList(s.app.stage(), {}).commands) {
    // Once set it stays set, so what was painted before the toggle, such as the screen behind it,
    // is left out.
    reached = reached || c.source == rects[0] || c.source == rects[1];
    const auto centre = c.transform.apply({(c.rect.xMin + c.rect.xMax) / 2, (c.rect.yMin + c.rect.yMax) / 2});
    // A command belongs to the toggle when its centre lies in the area, even if its edges reach
    // beyond.
    if (reached && area.contains(centre.x, centre.y)) out.push_back(c);
  }
  return out;
}

bool samePaint(const platform::DrawCommand& a, const platform::DrawCommand& b) {
  // Compares what is seen, exactly and field by field, and leaves out the source: the two looks
  // come from different rectangles, and equal paint from either must count as the same.
  return a.op == b.op && a.transform == b.transform && a.alpha == b.alpha && a.rect.xMin == b.rect.xMin &&
         a.rect.yMin == b.rect.yMin && a.rect.xMax == b.rect.xMax && a.rect.yMax == b.rect.yMax && a.fill == b.fill &&
         a.color == b.color && a.strokeWidth == b.strokeWidth && a.text == b.text && a.size == b.size &&
         a.font == b.font;
}

// The fill a command is painted on: the topmost solid fill under its centre before it, or for the
// toggle's own face, the face of the other look that it stands in for.
platform::Color backgroundOf(const std::vector<platform::DrawCommand>& paint, std::size_t index,
                             const std::vector<platform::DrawCommand>& other) {
  const auto& c = paint[index];
  const auto centre = c.transform.apply({(c.rect.xMin + c.rect.xMax) / 2, (c.rect.yMin + c.rect.yMax) / 2});
  // Counts down from the command just below; testing before the decrement keeps the unsigned index
  // from wrapping, and at index 0 the loop does not run at all.
  for (std::size_t i = index; i-- > 0;) {
    const auto& under = paint[i];
    // Two opposite corners are enough as long as the transform does not turn or mirror the
    // rectangle.
    const auto a = under.transform.apply({under.rect.xMin, under.rect.yMin});
    const auto b = under.transform.apply({under.rect.xMax, under.rect.yMax});
    if (under.op == platform::DrawOp::fillRect && a.x <= centre.x && centre.x <= b.x && a.y <= centre.y &&
        centre.y <= b.y)
      return under.fill.top;
  }
  // Reached when nothing lies beneath, as with the toggle's own face. The other list must not be
  // empty.
  return other.front().fill.top;
}

// Whatever tells "on" from "off" must stand out from what it is painted on.
TEST_F(Options, TheOnCueStandsOutAtThreeToOne) {
  for (const std::string toggle : {"Music", "SFX"}) {
    SCOPED_TRACE(toggle);
    const bool first = flagOf(s, toggle);
    // Copied before the tap, so it still holds the old look after the toggle has changed.
    const auto before = paintOf(s, toggle);
    const auto centre = toggleLabel(s, toggle)->localToContent({0, 0});
    s.tapAt(centre.x, centre.y);
    ASSERT_NE(flagOf(s, toggle), first);
    const auto after = paintOf(s, toggle);
    // The toggles start in different states, so which list shows "on" depends on the flag before
    // the tap.
    const auto& on = first ? before : after;
    const auto& off = first ? after : before;
    double best = 0;
    for (std::size_t i = 0; i < on.size(); ++i) {
      const auto& c = on[i];
      // Paint found in both states cannot tell them apart, so it is no cue.
      if (std::any_of(off.begin(), off.end(), [&](const auto& o) { return samePaint(o, c); })) continue;
      const auto colour = c.op == platform::DrawOp::fillRect ? c.fill.top : c.color;
      // One cue that stands out is enough, so the strongest counts.
      best = std::max(best, contrast(colour, backgroundOf(on, i, off)));
    }
    // Had nothing differed, best would still be 0 and fail here.
    EXPECT_GE(best, 3.0);
  }
}

}  // namespace
}  // namespace quilbo::testing
