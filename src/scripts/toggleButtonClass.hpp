#pragma once

#include "scripts/pushButtonClass.hpp"

namespace quilbo {

// Starts as a copy of the push button's class as it stood when this one was defined.
struct ToggleButtonClass {
  ButtonDefaults defaults;
};
ToggleButtonClass& loadToggleButtonClass(platform::App& app);

// A push button that keeps its state between presses and flips it on each completed press.
class ToggleButton : public PushButton {
 public:
  static std::shared_ptr<ToggleButton> create(platform::App& app, platform::Group* parent = nullptr,
                                              std::optional<double> x = {}, std::optional<double> y = {},
                                              std::string labelText = "", Listener listener = {},
                                              const ButtonOptions& options = {});
  bool initiallySelected = false;
  bool touch(platform::TouchEvent& event) override;

 protected:
  using PushButton::PushButton;
};

}  // namespace quilbo
