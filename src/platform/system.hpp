#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.hpp"
#include "platform/history.hpp"
#include "platform/signal.hpp"

namespace platform {

enum class UiMode { none, lowProfile, immersiveSticky };
const char* toString(UiMode mode);

// One thing the game asked of the system, kept so tests and traces can read it.
struct SystemOp {
  std::string op;  // "hideStatusBar", "uiMode", "alert", "alertButton", "alertClosed", "exit"
  std::string mode;
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
  std::string label;
};

// The system's own alert: drawn by the engine above everything, taking every touch while up,
// never blocking the loop. Pressing a button reports its index (from 1) and closes it; closing
// without a button reports nothing.
class System {
 public:
  using AlertCallback = std::function<void(int buttonIndex)>;
  explicit System(Stage& stage) : stage_(stage) {}

  void hideStatusBar();
  void setUiMode(UiMode mode);
  UiMode uiMode() const { return uiMode_; }
  bool statusBarHidden() const { return statusBarHidden_; }

  // Replaces an alert that is already up.
  void showAlert(std::string title, std::string message, std::vector<std::string> buttons, AlertCallback onButton);
  bool alertShown() const { return alert_.has_value(); }
  // The panel on which the alert is drawn, or null when none is up.
  const Group* alertPanel() const { return alert_ ? alert_->panel.get() : nullptr; }
  const std::vector<std::string>& alertButtons() const;
  // Presses the button with this label; false when no alert is up or it has no such button.
  bool pressAlertButton(const std::string& label);
  void closeAlert();

  void requestExit();
  bool exitRequested() const { return exitRequested_; }

  // The latest operations; keepWholeLog() keeps all of them from then on.
  const std::vector<SystemOp>& log() const { return log_.entries(); }
  void keepWholeLog() { log_.keepWhole(); }
  // Observers see each operation as it is logged (traces, tests).
  Connection observe(std::function<void(const SystemOp&)> observer) { return observers_.connect(std::move(observer)); }

 private:
  struct Alert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    AlertCallback onButton;
    Ref<Group> panel;
  };
  void record(SystemOp op);
  void buildPanel();
  void dismiss();
  void press(std::size_t index);
  Stage& stage_;
  UiMode uiMode_ = UiMode::none;
  bool statusBarHidden_ = false;
  std::optional<Alert> alert_;
  bool exitRequested_ = false;
  History<SystemOp> log_;
  Signal<const SystemOp&> observers_;
};

}  // namespace platform
