// Every shipped language on every screen, headless: each text the screen should show is there in
// that language, lies inside its place, and every character of it is in the font it is drawn with.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config.hpp"
#include "ifc/catalogue.hpp"
#include "labels.hpp"
#include "launcher/language.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/catalogue.hpp"
#include "platform/headless/headless.hpp"
#include "platform/mo_file.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/screenshot.hpp"
#include "scripts/huds.hpp"
#include "text.hpp"

namespace {

using platform::headless::Runner;

// The code points of a UTF-8 string; a byte that starts no character counts as U+FFFD.
std::vector<std::uint32_t> codePoints(const std::string& text) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The leading bits of the first byte give the length: 110 means two bytes, 1110 three, 11110
    // four. For 0xC4, c >> 5 is 6, so n is 2. A continuation byte or anything from 0xF8 up gives
    // 0.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // A character cut off by the end of the string is treated like a bad byte. Stepping one byte,
    // not n, keeps the loop moving and lets it pick up at the next good character.
    if (n == 0 || i + n > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask drops the length bits and each further byte adds six. For the bytes C4 99, 0xC4 &
    // 0x1F is 4, and 4 << 6 | 0x19 gives U+0119.
    std::uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
    for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// A text shrunk to fit is still read easily: never below this share of the size it was designed at.
constexpr double legibleShare = 0.7;

// Each edge may stick out by up to the slack: against a place from 0 to 600, a text from -0.4 to
// 600.5 is inside and one starting at -0.6 is not.
bool inside(const platform::Bounds& inner, const platform::Bounds& outer) {
  constexpr double slack = 0.5;  // rounding of the measure
  return inner.xMin >= outer.xMin - slack && inner.xMax <= outer.xMax + slack && inner.yMin >= outer.yMin - slack &&
         inner.yMax <= outer.yMax + slack;
}

// Runs the whole game headless in the language given as the parameter. Texts are measured with the
// same real fonts that checkTexts() looks characters up in, so a fit found here is a fit in those
// fonts. The order of the data members matters, as they lean on one another.
class Languages : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    platform::DeviceProfile profile;
    platform::headless::Options options;
    options.assetDir = QUILBO_ASSET_DIR;
    options.calendarSeconds = 1700000000;
    // A plain pointer: the runner borrows the fixture's measurer, which therefore has to outlive
    // it.
    options.measurer = &measurer_;
    runner_ = std::make_unique<Runner>(profile, options);
    app().console().setQuiet(true);
    // useLanguage() returns an error text, empty on success. It runs before startup() so the
    // language is in place when the game sets itself up.
    ASSERT_EQ(launcher::useLanguage(app(), QUILBO_BUILD_DIR "/locale", GetParam()), "");
    quilbo::startup(app());
  }
  platform::App& app() { return runner_->app(); }
  // Expected texts come from the same catalogue the game reads. The tests thus prove that a screen
  // shows the translation, not that the translation is right.
  std::string tr(const char* msgid) { return quilbo::tr(app(), msgid); }

  bool settle(const std::string& scene, const std::string& overlay) {
    return sdltest::settleOn(*runner_, scene, overlay);
  }

  // A failed ASSERT leaves only this helper; the test itself runs on to its next check. The label
  // must match the shown text exactly, so callers pass it already translated.
  void tap(const std::string& label) { ASSERT_TRUE(sdltest::tapText(*runner_, label)) << label; }

  // The screen shows each of `expected`, and every text on it fits its place in its own font.
  void check(const std::string& screen, const std::vector<std::string>& expected) {
    // Puts the language and the screen into each failure message below, as the same checks run for
    // many of both.
    SCOPED_TRACE(GetParam() + ", " + screen);
    for (const std::string& text : expected)
      EXPECT_NE(sdltest::findText(app().stage(), text), nullptr) << "not shown: " << text;
    checkTexts(app().stage(), nullptr);
  }

  // Each text lies inside the smallest rectangle beside it that holds its centre (a button, the
  // alert's box, the advert's tag), else inside the visible screen.
  void checkTexts(const platform::DisplayObject& object, const platform::Group* parent) {
    // A hidden object is skipped with all it contains, so texts of screens not on show are not
    // judged.
    if (!object.worldVisible()) return;
    if (const auto* group = platform::as<platform::Group>(&object)) {
      for (const auto& child : group->children()) checkTexts(*child, group);
      return;
    }
    const auto* text = platform::as<platform::Text>(&object);
    if (!text || text->text.empty()) return;
    // Cutting the size to a whole number does no harm here: which characters a font has does not
    // depend on its size.
    TTF_Font* font = shooter_.fonts().get(text->font, static_cast<int>(text->size));
    ASSERT_NE(font, nullptr) << text->font;
    for (std::uint32_t cp : codePoints(text->text))
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, cp))
          << text->text << ": U+" << std::hex << cp << " not in " << text->font;
    const platform::Bounds bounds = text->contentBounds();
    // The centre picks the place, not the whole text. A label too long for its button still has
    // its centre on it, so it is held against that button and fails, where a test of the full
    // bounds would let it fall back to the screen.
    const double cx = (bounds.xMin + bounds.xMax) / 2;
    const double cy = (bounds.yMin + bounds.yMax) / 2;
    const platform::ScreenEdges edges = app().device().edges();
    platform::Bounds place{edges.left, edges.top, edges.right, edges.bottom};
    // The screen is the first candidate and a rectangle has to be smaller to replace it. On a
    // screen of 600 by 1024 units, 614400 in area, a 300 by 80 button with 24000 wins if it holds
    // the centre.
    double smallest = (place.xMax - place.xMin) * (place.yMax - place.yMin);
    if (parent) {
      for (const auto& sibling : parent->children()) {
        const auto* rect = platform::as<platform::Rect>(sibling.get());
        if (!rect) continue;
        const platform::Bounds r = rect->contentBounds();
        const double area = (r.xMax - r.xMin) * (r.yMax - r.yMin);
        if (r.contains(cx, cy) && area < smallest) {
          place = r;
          smallest = area;
        }
      }
    }
    // A text designed at 40 may be drawn at 28 but no smaller.
    EXPECT_GE(text->drawnSize(), legibleShare * text->size)
        << '"' << text->text << "\" shrinks from " << text->size << " to " << text->drawnSize();
    // English is held to a stricter rule: it must be drawn at exactly its designed size.
    if (GetParam() == "en") {
      EXPECT_EQ(text->drawnSize(), text->size) << "English shrinks: " << text->text;
    }
    EXPECT_TRUE(inside(bounds, place)) << '"' << text->text << "\" is " << (bounds.xMax - bounds.xMin)
                                       << " wide, its place " << (place.xMax - place.xMin);
  }

 private:
  // Declared before measurer_, whose constructor takes this object's fonts.
  platform::sdl::Screenshotter shooter_{QUILBO_ASSET_DIR, quilbo::config::displayProfile().letterbox};
  platform::sdl::TtfTextMeasurer measurer_{shooter_.fonts()};

 protected:
  // Declared last so that it is destroyed first, while the measurer it points to still exists. It
  // is a pointer because the runner can only be built in SetUp(), once its options are filled in.
  std::unique_ptr<Runner> runner_;
};

// Walks through the game as a player would, from the title to the end of a round. Each step waits
// with settle() before check(), which judges the stage as it stands and would otherwise catch a
// transition halfway.
TEST_P(Languages, EveryScreenShowsItsTextsFittingInTheirFonts) {
  ASSERT_TRUE(settle(quilbo::scene::mainScreen, quilbo::scene::mainMenu));
  check("title", {tr("Easy"), tr("Medium"), tr("Hard"), tr("Options")});

  struct Menu {
    const char* button;
    const char* scene;
    const char* singular;
    const char* plural;
  };
  const Menu menus[] = {
      {"Easy", quilbo::scene::easyMenu, "{0} Tile Easy", "{0} Tiles Easy"},
      {"Medium", quilbo::scene::mediumMenu, "{0} Tile Medium", "{0} Tiles Medium"},
      {"Hard", quilbo::scene::hardMenu, "{0} Tile Hard", "{0} Tiles Hard"},
  };
  for (const Menu& menu : menus) {
    tap(tr(menu.button));
    ASSERT_TRUE(settle(quilbo::scene::mainScreen, menu.scene)) << menu.scene;
    std::vector<std::string> boards;
    // The count goes through trn() because a language may choose its plural form by the number,
    // and the button's text has to match letter for letter.
    for (int tiles : {6, 8, 12, 16, 20}) boards.push_back(quilbo::trn(app(), menu.singular, menu.plural, tiles));
    boards.push_back(tr("Back"));
    check(menu.scene, boards);
    tap(tr("Back"));
    ASSERT_TRUE(settle(quilbo::scene::mainScreen, quilbo::scene::mainMenu));
  }

  tap(tr("Options"));
  ASSERT_TRUE(settle(quilbo::scene::mainScreen, quilbo::scene::optionsOverlay));
  // A new game starts with music off and effects on; the taps below find the switches by these
  // very texts.
  check("options", {tr("Music: Off"), tr("SFX: On"), tr("Back")});
  tap(tr("Music: Off"));
  tap(tr("SFX: On"));
  runner_->step(3);
  check("options switched", {tr("Music: On"), tr("SFX: Off")});
  tap(tr("Back"));
  ASSERT_TRUE(settle(quilbo::scene::mainScreen, quilbo::scene::mainMenu));

  // The same key name the window's mapper gives Escape. On the title it brings up the exit alert.
  runner_->key("back", platform::KeyPhase::down);
  runner_->key("back", platform::KeyPhase::up);
  runner_->step(3);
  ASSERT_TRUE(app().system().alertShown());
  check("exit alert", {tr("EXIT"), tr("ARE YOU SURE?"), tr("NO"), tr("YES")});
  // NO leaves the game on the title, where the next tap expects to find the Easy button.
  ASSERT_TRUE(app().system().pressAlertButton(tr("NO")));
  runner_->step(3);

  // The largest board: the longest countdown, and the counter at its most once every pair is found.
  tap(tr("Easy"));
  ASSERT_TRUE(settle(quilbo::scene::mainScreen, quilbo::scene::easyMenu));
  tap(quilbo::trn(app(), "{0} Tile Easy", "{0} Tiles Easy", 20));
  // At 30 frames a second this waits at most five seconds, or 150 frames.
  ASSERT_TRUE(runner_->runUntil([&] { return app().ads().shown(); }, 30 * 5));
  runner_->step(3);
  check("advert", {tr("Had fun?"), tr("Next time, try a board"), tr("with more tiles!"),
                   tr("A little note from the Quilbo team"), tr("Advert")});
  // The board settles only after the advert is gone.
  app().ads().close();
  ASSERT_TRUE(settle(quilbo::scene::playGUI, ""));
  auto& huds = quilbo::huds(app());
  // Ten pairs is the most a board of 20 tiles can hold. Numbers and texts are written straight
  // into the running game, and no frame runs before the check, so the countdown cannot change
  // them. As the expected texts are read back from the same objects, this step is about
  // visibility, fit and fonts.
  huds.currentScore = 10;
  huds.remainingTime = 360;
  huds.matchesText->text = quilbo::trn(app(), "Matches: {0}", "Matches: {0}", 10);
  huds.timeLeftText->text = quilbo::trn(app(), "Time Left: {0}", "Time Left: {0}", 360);
  check("board", {huds.matchesText->text, huds.timeLeftText->text, tr("Menu")});

  for (const char* overlay : {quilbo::scene::won, quilbo::scene::lost}) {
    // Shown directly, without playing a round to its end. The overlay is hidden again and the bare
    // board awaited before the next one comes up.
    app().scenes().showOverlay(overlay);
    ASSERT_TRUE(settle(quilbo::scene::playGUI, overlay));
    // Compares pointers, which works because overlay was taken from that very constant.
    check(overlay, {tr(overlay == quilbo::scene::won ? "You Won!" : "You Lost!"), tr("Menu")});
    app().scenes().hideOverlay();
    ASSERT_TRUE(settle(quilbo::scene::playGUI, ""));
  }
}

// English and every language with a PO file, as the build lists them.
std::vector<std::string> shippedLanguages() {
  std::vector<std::string> out;
  std::string list = QUILBO_LANGUAGES;
  for (std::size_t at = 0; at <= list.size();) {
    // After the last comma find() returns npos, and min() turns that into the end of the list. For
    // "en,de" the pieces start at 0 and 3; then at is 6, past the size of 5, and the loop ends.
    const std::size_t comma = std::min(list.find(',', at), list.size());
    out.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return out;
}

// The language code becomes part of the test's name. Such a suffix must be unique and made of
// letters, digits and underscores, so a code like pt-BR could not be used as it is.
INSTANTIATE_TEST_SUITE_P(Shipped, Languages, testing::ValuesIn(shippedLanguages()),
                         [](const auto& info) { return info.param; });

// A language is really read: its texts are not the English ones.
TEST(LanguagesAreRead, TheTitleSpeaksTheLanguageAskedFor) {
  platform::headless::Options options;
  options.assetDir = QUILBO_ASSET_DIR;
  Runner runner(platform::DeviceProfile{}, options);
  ASSERT_EQ(launcher::useLanguage(runner.app(), QUILBO_BUILD_DIR "/locale", "de"), "");
  // The German is written out here because the tests above compare the catalogue with itself and
  // would pass even if tr() gave back English.
  EXPECT_EQ(quilbo::tr(runner.app(), "Easy"), "Leicht");
  EXPECT_EQ(quilbo::trn(runner.app(), "{0} Tile Hard", "{0} Tiles Hard", 12), "12 Karten schwer");
  // An unknown language must yield an error text, not quietly count as success.
  EXPECT_NE(launcher::useLanguage(runner.app(), QUILBO_BUILD_DIR "/locale", "xx"), "");
}

// A translation's font entry names a font file in the asset folder and nothing else.
TEST(LanguageFonts, ATranslationNamesThePlainFontFileItsLettersNeed) {
  // The first column is what the translation names, the second the font the game must end up with.
  // A folder, a space, a missing ending or a bare ending each lead back to the font that was asked
  // for.
  const std::pair<std::string, std::string> cases[] = {
      {"NotoSans-Bold.ttf", "NotoSans-Bold.ttf"},
      {"", "DroidSans-Bold.ttf"},
      {"../../../etc/passwd.ttf", "DroidSans-Bold.ttf"},
      {"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "DroidSans-Bold.ttf"},
      {"Noto Sans.ttf", "DroidSans-Bold.ttf"},
      {".ttf", "DroidSans-Bold.ttf"},
      {"NotoSans-Bold", "DroidSans-Bold.ttf"},
  };
  for (const auto& [named, expected] : cases) {
    Runner runner(platform::DeviceProfile{}, platform::headless::Options{});
    std::string error;
    // The byte 4 separates context from text in a MO key, so this entry translates the font's name
    // in the context "font". The literal is split after \x04 because the D that follows would
    // otherwise be read as another hex digit.
    auto catalogue = platform::Catalogue::parse(testfiles::moFile({{"", ""},
                                                                   {"font\x04"
                                                                    "DroidSans-Bold.ttf",
                                                                    named}}),
                                                "pl", error);
    ASSERT_TRUE(catalogue) << error;
    platform::installCatalogue(runner.app().modules(), std::move(*catalogue));
    EXPECT_EQ(quilbo::fontFor(runner.app(), "DroidSans-Bold.ttf"), expected) << named;
  }
}

}  // namespace
