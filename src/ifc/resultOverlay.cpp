/*
 * Covers the board with a dark sheet, a title and a "Menu" button. One class serves both results,
 * since the ResultLook passed to the constructor supplies the text and colours. create keeps the
 * sheet in dim, willEnter and willExit fade it through that reference, and destroy lets it go.
 */
#include "ifc/resultOverlay.hpp"

#include "ifc/catalogue.hpp"
#include "ifc/style.hpp"
#include "scripts/buttonStyle.hpp"
#include "scripts/safeArea.hpp"
#include "scripts/toggleButtonClass.hpp"
#include "shared.hpp"
#include "text.hpp"

namespace quilbo {

namespace {
constexpr double titleMargin = 20;  // between the title and the screen's sides
}  // namespace

const ResultLook& wonLook() {
  // Keeps the source text, which create passes through tr when the overlay is built.
  static const ResultLook look{N_("You Won!"), {51, 255, 51}, {255, 255, 255}, {0, 255, 76.5}};
  return look;
}

const ResultLook& lostLook() {
  static const ResultLook look{N_("You Lost!"), {255, 51, 51}, {255, 255, 255}, {255, 0, 76.5}};
  return look;
}

void ResultOverlay::create(const platform::SceneParams&) {
  // Large enough to cover the letterbox margins of any screen.
  auto& rect = view().add<platform::Rect>(10000, 10000);
  rect.x = ifc::centreX;
  rect.y = ifc::centreY;
  rect.fill = platform::Color{1, 15, 42};
  // Starts at 0.3, from which willEnter fades to 0.8 over 500 ms.
  rect.alpha = dimFrom;
  dim = &rect;

  auto& s = shared(app_);
  auto& title = view().add<platform::Text>(tr(app_, look_.title), s.gameFont3, 100);
  title.x = ifc::centreX;
  title.y = ifc::centreY - 25;
  title.color = look_.fill;
  title.highlight = look_.highlight;
  title.shadow = look_.shadow;
  // Takes the margin off both sides, 40 in all.
  title.maxWidth = config::contentWidth - 2 * titleMargin;

  ToggleButton::create(
      app_, &view(), ifc::centreX, bottomButtonY(app_), tr(app_, "Menu"),
      [this](PushButton&, const platform::TouchEvent&) {
        ifc::postClick(app_);
        // The change of scene takes this overlay away and the board with the play screen.
        app_.scenes().gotoScene(scene::mainScreen, platform::Effect::slideRight, ifc::effectMs);
      },
      menuStyle(28, outlineBlack));
}

void ResultOverlay::willEnter() {
  // dim is empty before create and after destroy, when there is no sheet to fade.
  if (dim) app_.tweens().toDetached(*dim, {.alpha = dimTo, .time = dimInMs});
}

void ResultOverlay::willExit() {
  if (dim) app_.tweens().toDetached(*dim, {.alpha = 0.0, .time = dimOutMs});
}

void ResultOverlay::destroy() { dim = {}; }

}  // namespace quilbo
