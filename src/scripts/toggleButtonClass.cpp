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
  const bool ends = event.phase == TouchPhase::ended || event.phase == TouchPhase::cancelled;
  if (event.phase == TouchPhase::began) {
    capture(event);
    isFocus = true;
    initiallySelected = selected;
    showLook(!initiallySelected);
    return true;
  }
  if (!isFocus) {
    if (ends) release(event);
    return true;
  }
  const bool in = inside(event);
  showLook(in ? !initiallySelected : initiallySelected);
  if (!ends) return true;
  release(event);
  isFocus = false;
  if (!in) {
    selected = initiallySelected;
    showLook(selected);
    return true;
  }
  selected = !initiallySelected;
  showLook(selected);
  auto self = shared_from_this();  // the listener may remove the button's objects
  listener(*this, event);
  return true;
}

}  // namespace quilbo
