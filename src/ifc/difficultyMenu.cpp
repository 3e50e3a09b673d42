#include "ifc/difficultyMenu.hpp"

#include <iterator>

#include "ifc/style.hpp"
#include "scripts/buttonStyle.hpp"
#include "scripts/toggleButtonClass.hpp"

namespace quilbo {

using platform::Effect;

namespace {

struct Size {
  int rows;
  int cols;
  int easy;
  int medium;
  int hard;
};

// Rows, columns and seconds on the countdown per difficulty.
constexpr Size sizes[] = {
    {3, 2, 120, 30, 15}, {4, 2, 180, 40, 20}, {4, 3, 240, 50, 25}, {4, 4, 300, 80, 40}, {5, 4, 360, 110, 55},
};

}  // namespace

std::vector<Preset> presets(Difficulty difficulty) {
  std::vector<Preset> out;
  for (const auto& s : sizes) {
    // Only the time depends on the difficulty: the 4 by 3 row gives 240 seconds on easy, 50 on
    // medium and 25 on hard.
    const int duration = difficulty == Difficulty::easy ? s.easy : difficulty == Difficulty::medium ? s.medium : s.hard;
    out.push_back(Preset{.images = "farm", .rows = s.rows, .cols = s.cols, .duration = duration});
  }
  return out;
}

const DifficultyNames& namesOf(Difficulty difficulty) {
  for (const auto& d : difficulties)
    if (d.difficulty == difficulty) return d;
  // A value outside the table gets the last entry, so the returned reference is valid for any
  // input.
  return difficulties[std::size(difficulties) - 1];
}

std::string presetLabel(platform::App& app, const Preset& preset, Difficulty difficulty) {
  const int tiles = preset.rows * preset.cols;
  // Whole phrases, so that a translation may put the number and the words in its own order.
  switch (difficulty) {
    case Difficulty::easy:
      // TRANSLATORS: a board's button in the Easy menu; {0} is the number of tiles (6 to 20).
      return trn(app, "{0} Tile Easy", "{0} Tiles Easy", tiles);
    case Difficulty::medium:
      // TRANSLATORS: a board's button in the Medium menu; {0} is the number of tiles (6 to 20).
      return trn(app, "{0} Tile Medium", "{0} Tiles Medium", tiles);
    case Difficulty::hard:
      break;
  }
  // TRANSLATORS: a board's button in the Hard menu; {0} is the number of tiles (6 to 20).
  return trn(app, "{0} Tile Hard", "{0} Tiles Hard", tiles);
}

void DifficultyMenu::create(const platform::SceneParams&) {
  auto& buttons = view().add<platform::Group>();
  const auto boards = presets(difficulty_);
  const int count = static_cast<int>(boards.size());
  for (int i = 0; i < count; ++i) {
    auto button = PushButton::create(
        app_, &buttons, ifc::centreX, ifc::listY(i, count), presetLabel(app_, boards[i], difficulty_),
        [this](PushButton& b, const platform::TouchEvent&) {
          ifc::postClick(app_);
          auto params = platform::SceneParams::object();
          params["board"] = b.fields["board"];
          // The change of scene takes this overlay away.
          app_.scenes().gotoScene(scene::playGUI, Effect::slideLeft, ifc::effectMs, std::move(params));
        },
        menuStyle(28, outlineBlack));
    button->fields["board"] = boards[i];
  }
  ToggleButton::create(
      app_, &view(), ifc::centreX, ifc::footerY(app_), tr(app_, "Back"),
      [this](PushButton&, const platform::TouchEvent&) { onBack(); }, menuStyle(24, outlineGrey));
}

// Hides before the click, unlike the main menu's handlers.
void DifficultyMenu::onBack() {
  app_.scenes().hideOverlay(Effect::slideRight, ifc::effectMs);
  ifc::postClick(app_);
  app_.scenes().showOverlay(scene::mainMenu, Effect::fromLeft, ifc::effectMs);
}

}  // namespace quilbo
