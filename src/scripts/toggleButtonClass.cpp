/*
 * Builds toggle buttons on the push button's drawing and press handling, adding only the memory of
 * the state in which a press began.
 */
#include "scripts/toggleButtonClass.hpp"

namespace quilbo {

using platform::TouchEvent;
using platform::TouchPhase;

ToggleButtonClass& loadToggleButtonClass(platform::App& app) {
  if (auto* c = app.modules().find<ToggleButtonClass>()) return *c;
  const ButtonDefaults parent = loadPushButtonClass(app).defaults;
  return app.modules().emplace<ToggleButtonClass>(ToggleButtonClass{parent});
}

std::shared_ptr<ToggleButton> ToggleButton::create(platform::App& app, platform::Group* parent, std::optional<double> x,
                                                   std::optional<double> y, std::string labelText, Listener listener,
                                                   const ButtonOptions& options) {
  std::shared_ptr<ToggleButton> button(new ToggleButton(app, loadToggleButtonClass(app).defaults));
  return build(std::move(button), parent, x, y, std::move(labelText), std::move(listener), options);
}

bool ToggleButton::touch(TouchEvent& event) {
  // Remembered at the start because selected can change during the press, while press needs the
  // same starting state in each phase: from true, a completed press rests at false and an
  // abandoned one at true.
  if (event.phase == TouchPhase::began) initiallySelected = selected;
  return press(event, initiallySelected, true);
}

}  // namespace quilbo
