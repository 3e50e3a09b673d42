#include "ifc/mainMenu.hpp"

#include "ifc/style.hpp"

namespace quilbo {

using platform::Effect;

namespace {

const char* menuFor(const std::string& difficulty) {
  if (difficulty == "Easy") return "easyMenu";
  if (difficulty == "Medium") return "mediumMenu";
  return "hardMenu";
}

}  // namespace

void MainMenu::create(const platform::SceneParams&) {
  auto& buttons = view().add<platform::Group>();
  const auto style = ifc::menuStyle(28, ifc::outlineBlack);
  const char* difficulties[] = {"Easy", "Medium", "Hard"};
  for (int i = 0; i < 3; ++i) {
    auto button = PushButton::create(
        app_, &buttons, ifc::centreX, ifc::listY(i, 3), difficulties[i],
        [this](PushButton& b, const platform::TouchEvent&) {
          ifc::postClick(app_);
          app_.scenes().hideOverlay(Effect::slideRight, ifc::effectMs);
          app_.scenes().showOverlay(menuFor(b.fields.value("buttonsArray", "")), Effect::fromLeft, ifc::effectMs);
        },
        style);
    button->fields["buttonsArray"] = difficulties[i];
  }
  PushButton::create(
      app_, &buttons, ifc::centreX, ifc::centreY + ifc::footerOffset, "Options",
      [this](PushButton&, const platform::TouchEvent&) {
        ifc::postClick(app_);
        app_.scenes().hideOverlay(Effect::slideRight, ifc::effectMs);
        app_.scenes().showOverlay("optionsOverlay", Effect::fromLeft, ifc::effectMs);
      },
      ifc::menuStyle(28, ifc::outlineGrey));
}

}  // namespace quilbo
