/*
 * Turns requests to the system into log entries and flags, and draws a modal alert from ordinary
 * display objects. Requests pass through record(), which logs the operation and then tells the
 * observers. showAlert() fills alert_ before buildPanel() reads it. Taps and pressAlertButton()
 * both end in press(), while dismiss() is the shared teardown that neither logs nor calls back.
 */
#include "platform/system.hpp"

#include <algorithm>

namespace platform {

const char* toString(UiMode mode) {
  switch (mode) {
    case UiMode::none:
      return "none";
    case UiMode::lowProfile:
      return "lowProfile";
    case UiMode::immersiveSticky:
      return "immersiveSticky";
  }
  // Reached only by a value outside the three enumerators; with no default case, a compiler can
  // warn when a new enumerator lacks its own.
  return "";
}

namespace {

// Where the alert sits and what it looks like, in content units.
constexpr double centreX = 300;
constexpr double centreY = 512;
constexpr double buttonWidth = 140;
constexpr double buttonHeight = 50;
constexpr double buttonGap = 20;
constexpr double panelMinWidth = 420;
constexpr double panelMaxWidth = 580;
constexpr double panelHeight = 240;
constexpr double padding = 30;
constexpr double labelMargin = 8;  // between a button's word and its edge
const Color ink{0, 0, 0};
const Color paper{245, 245, 245};
const Color edge{200, 200, 200};
const Color accent{0, 122, 255};
const Color white{255, 255, 255};

SystemOp op(const char* name) {
  SystemOp o;
  o.op = name;
  return o;
}

}  // namespace

void System::hideStatusBar() {
  statusBarHidden_ = true;
  record(op("hideStatusBar"));
}

void System::setUiMode(UiMode mode) {
  uiMode_ = mode;
  SystemOp o = op("uiMode");
  o.mode = toString(mode);
  record(std::move(o));
}

void System::showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                       AlertCallback onButton) {
  // A new alert takes the place of one already up, which reports nothing.
  dismiss();
  SystemOp o = op("alert");
  // Copied here, since the strings are moved into alert_ below.
  o.title = title;
  o.message = message;
  o.buttons = buttons;
  record(std::move(o));
  alert_ = Alert{std::move(title), std::move(message), std::move(buttons), std::move(onButton), {}};
  buildPanel();
}

const std::vector<std::string>& System::alertButtons() const {
  // A static empty list lets the function return a reference when no alert is up; a reference to a
  // real alert's list lasts only until that alert is dismissed.
  static const std::vector<std::string> none;
  return alert_ ? alert_->buttons : none;
}

bool System::pressAlertButton(const std::string& label) {
  if (!alert_) return false;
  const auto& buttons = alert_->buttons;
  // With duplicate labels the first match is pressed.
  auto it = std::find(buttons.begin(), buttons.end(), label);
  if (it == buttons.end()) return false;
  // The index is taken first because press() resets alert_, and `buttons` dangles from then on.
  press(static_cast<std::size_t>(it - buttons.begin()));
  return true;
}

void System::closeAlert() {
  if (!alert_) return;
  record(op("alertClosed"));
  dismiss();
}

void System::requestExit() {
  exitRequested_ = true;
  record(op("exit"));
}

void System::record(SystemOp op) {
  // Logged before observers run, so the log is up to date when they read it.
  log_.push(op);
  observers_.emit(op);
}

void System::buildPanel() {
  Group& panel = stage_.alertLayer().add<Group>();
  panel.name = "alert";
  // Makes the touch dispatcher stop at this panel and take away touches begun beneath it.
  panel.modal = true;
  alert_->panel = Ref<Group>(&panel);

  // Dims the whole screen, margins included, and swallows every touch that misses the box.
  Rect& dim = panel.add<Rect>(10000, 10000);
  dim.name = "alertDim";
  dim.x = centreX;
  dim.y = centreY;
  dim.fill = ink;
  dim.alpha = 0.4;
  dim.touchHandler = [](TouchEvent&) { return true; };

  // Added before the texts so that it lies under them; its final width is set once they can be
  // measured.
  Rect& box = panel.add<Rect>(panelMinWidth, panelHeight);
  box.name = "alertBox";
  box.x = centreX;
  box.y = centreY;
  box.fill = paper;
  box.stroke = edge;
  box.strokeWidth = 2;
  box.touchHandler = [](TouchEvent&) { return true; };

  Text& title = panel.add<Text>(alert_->title, systemFont, 26);
  title.name = "alertTitle";
  title.x = centreX;
  title.y = centreY - 70;
  title.color = ink;
  title.maxWidth = panelMaxWidth - 2 * padding;

  Text& message = panel.add<Text>(alert_->message, systemFont, 20);
  message.name = "alertMessage";
  message.x = centreX;
  message.y = centreY - 20;
  message.color = Color{60, 60, 60};
  message.maxWidth = panelMaxWidth - 2 * padding;

  const auto& buttons = alert_->buttons;
  // Two buttons take 2 * 140 + 20 = 300; the empty check keeps the unsigned size() - 1 from
  // wrapping.
  double row = static_cast<double>(buttons.size()) * buttonWidth +
               static_cast<double>(buttons.empty() ? 0 : buttons.size() - 1) * buttonGap;
  double widest = std::max({row, title.metrics().width, message.metrics().width});
  // For that 300 row with narrower texts, 360 is raised to 420; three buttons give 460 + 60 = 520.
  box.width = std::clamp(widest + 2 * padding, panelMinWidth, panelMaxWidth);

  // Centre of the first button: 300 - 150 + 70 = 220 for two, which puts the second at 380.
  double left = centreX - row / 2 + buttonWidth / 2;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Rect& button = panel.add<Rect>(buttonWidth, buttonHeight);
    button.name = "alertButton:" + buttons[i];
    button.x = left + static_cast<double>(i) * (buttonWidth + buttonGap);
    button.y = centreY + 60;
    button.fill = accent;
    button.focusable = true;
    Ref<Rect> self(&button);
    // A tap presses it: the touch must begin and end on the button.
    button.touchHandler = [this, self, i](TouchEvent& event) {
      if (event.phase == TouchPhase::ended && self) {
        Bounds b = self->contentBounds();
        if (b.contains(event.x, event.y) && b.contains(event.xStart, event.yStart)) press(i);
      }
      return true;
    };

    // Has no touch handler, so touches on the word reach the button beneath.
    Text& label = panel.add<Text>(buttons[i], systemFont, 22);
    label.name = "alertButtonLabel:" + buttons[i];
    label.x = button.x;
    label.y = button.y;
    label.color = white;
    label.maxWidth = buttonWidth - 2 * labelMargin;
    label.maxHeight = buttonHeight;
  }
}

void System::dismiss() {
  if (!alert_) return;
  if (Group* panel = alert_->panel.get()) panel->removeSelf();
  alert_.reset();
}

void System::press(std::size_t index) {
  if (!alert_ || index >= alert_->buttons.size()) return;
  // Moved out because dismiss() destroys the alert that holds it.
  AlertCallback onButton = std::move(alert_->onButton);
  SystemOp o = op("alertButton");
  o.label = alert_->buttons[index];
  record(std::move(o));
  dismiss();
  // Last, so the callback may show another alert.
  if (onButton) onButton(static_cast<int>(index) + 1);
}

}  // namespace platform
