#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app.hpp"

namespace quilbo {

// The fields every button starts with; each instance holds its own copy.
struct ButtonDefaults {
  double x = 300;
  double y = 512;
  double width = 100;
  double height = 40;
  platform::Color selFill{204, 204, 204};
  platform::Color unselFill{127.5, 127.5, 127.5};
  platform::Color selStroke{255, 255, 255};
  platform::Color unselStroke{204, 204, 204};
  double strokeWidth = 2;
  platform::Color labelColor{0, 0, 0};
  double labelSize = 14;
  std::string labelFont;
};

// Written over the defaults and the positional values, field by field.
struct ButtonOptions {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<platform::Color> selFill;
  std::optional<platform::Color> unselFill;
  std::optional<platform::Color> selStroke;
  std::optional<platform::Color> unselStroke;
  std::optional<double> strokeWidth;
  std::optional<platform::Color> labelColor;
  std::optional<double> labelSize;
  std::optional<std::string> labelFont;
};

// The class as defined at start-up: its defaults, the label font taken from gameFont2 then.
struct PushButtonClass {
  ButtonDefaults defaults;
};
PushButtonClass& loadPushButtonClass(platform::App& app);

// The button is its unselected rectangle's touch listener: that rectangle holds it, so the button
// and its state live exactly as long as its display objects.
class PushButton : public ButtonDefaults,
                   public platform::TouchListener,
                   public std::enable_shared_from_this<PushButton> {
 public:
  // Called when a press completes over the button, with the button at rest again.
  using Listener = std::function<void(PushButton&, const platform::TouchEvent&)>;

  // parent null: the root of the display tree. The button lives as long as its unselected rectangle.
  static std::shared_ptr<PushButton> create(platform::App& app, platform::Group* parent = nullptr,
                                            std::optional<double> x = {}, std::optional<double> y = {},
                                            std::string labelText = "", Listener listener = {},
                                            const ButtonOptions& options = {});
  PushButton(const PushButton&) = delete;
  PushButton& operator=(const PushButton&) = delete;

  std::string labelText;
  Listener listener;
  bool selected = false;
  bool isFocus = false;
  platform::Ref<platform::Rect> unselRect;
  platform::Ref<platform::Rect> selRect;
  platform::Ref<platform::Text> label;
  // Whatever the caller attaches (a menu keeps its preset as "board"), read back in the listener.
  nlohmann::json fields = nlohmann::json::object();

  bool touch(platform::TouchEvent& event) override;
  void toggle(bool silent = false);
  bool isSelected() const { return selected; }
  const std::string& getText() const { return labelText; }
  void setText(std::string text);

 protected:
  PushButton(platform::App& app, const ButtonDefaults& defaults) : ButtonDefaults(defaults), app_(app) {}
  template <class B>
  static std::shared_ptr<B> build(std::shared_ptr<B> button, platform::Group* parent, std::optional<double> x,
                                  std::optional<double> y, std::string labelText, Listener listener,
                                  const ButtonOptions& options);
  void init(std::optional<double> x, std::optional<double> y, std::string text, Listener listener,
            const ButtonOptions& options);
  void draw(platform::Group& parent);
  // The one state machine of both classes. While pressed the button shows the look of `!from` with
  // the finger over it and the look of `from` off it. A button that `keeps` its state rests in
  // `!from` after a completed press and in `from` otherwise; any other is selected only while pressed.
  bool press(platform::TouchEvent& event, bool from, bool keeps);
  void showLook(bool selectedLook);
  bool inside(const platform::TouchEvent& event) const;
  void capture(const platform::TouchEvent& event);
  void release(const platform::TouchEvent& event);
  platform::App& app_;
};

template <class B>
std::shared_ptr<B> PushButton::build(std::shared_ptr<B> button, platform::Group* parent, std::optional<double> x,
                                     std::optional<double> y, std::string labelText, Listener listener,
                                     const ButtonOptions& options) {
  button->init(x, y, std::move(labelText), std::move(listener), options);
  button->draw(parent ? *parent : button->app_.stage());
  return button;
}

}  // namespace quilbo
