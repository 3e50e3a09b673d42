/*
 * Builds one button per row of the difficulties table, plus "Options" at the footer. A press posts
 * the click, hides this overlay and shows the next one. The difficulty buttons share one handler
 * body, which tells them apart by the name stored in the pressed button's fields.
 */
#include "ifc/mainMenu.hpp"

#include <iterator>
#include <string>

#include "ifc/catalogue.hpp"
#include "ifc/difficultyMenu.hpp"
#include "ifc/style.hpp"
#include "scripts/buttonStyle.hpp"
#include "text.hpp"

namespace quilbo {

using platform::Effect;

namespace {

// The menu of the difficulty an entry names; the last one's for anything else.
const char* menuFor(const std::string& name) {
  for (const auto& d : difficulties)
    if (name == d.name) return d.menu;
  return difficulties[std::size(difficulties) - 1].menu;
}

}  // namespace

void MainMenu::create(const platform::SceneParams&) {
  auto& buttons = view().add<platform::Group>();
  const auto style = menuStyle(28, outlineBlack);
  const int count = static_cast<int>(std::size(difficulties));
  // With three entries, listY puts the buttons at centreY - 120, centreY - 50 and centreY + 20.
  for (int i = 0; i < count; ++i) {
    const char* name = difficulties[i].name;
    auto button = PushButton::create(
        app_, &buttons, ifc::centreX, ifc::listY(i, count), tr(app_, name),
        [this](PushButton& b, const platform::TouchEvent&) {
          ifc::postClick(app_);
          app_.scenes().hideOverlay(Effect::slideRight, ifc::effectMs);
          app_.scenes().showOverlay(menuFor(b.fields.value("buttonsArray", "")), Effect::fromLeft, ifc::effectMs);
        },
        style);
    // The untranslated name, as menuFor compares it with the table: "Medium" finds
    // scene::mediumMenu whatever language the label is in.
    button->fields["buttonsArray"] = name;
  }
  PushButton::create(
      app_, &buttons, ifc::centreX, ifc::footerY(app_), tr(app_, "Options"),
      [this](PushButton&, const platform::TouchEvent&) {
        ifc::postClick(app_);
        app_.scenes().hideOverlay(Effect::slideRight, ifc::effectMs);
        app_.scenes().showOverlay(scene::optionsOverlay, Effect::fromLeft, ifc::effectMs);
      },
      menuStyle(28, outlineGrey));
}

}  // namespace quilbo
