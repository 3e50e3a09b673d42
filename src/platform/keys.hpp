#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/signal.hpp"

namespace platform {

enum class KeyPhase { down, up };
const char* toString(KeyPhase phase);

struct KeyEvent {
  std::string keyName;  // lowercase letters and digits: "back", "enter", "up", "a", "volumeup", ...
  KeyPhase phase = KeyPhase::down;
};

// Application-wide key listeners, asked in the order they started listening. A listener
// returns true to claim the key: those after it do not hear it, and the system's own action
// (for "back": leaving the application) does not happen. One added during a delivery hears
// the next key, one disconnected during a delivery hears nothing more.
class Keys {
 public:
  using Listener = std::function<bool(const KeyEvent&)>;
  Connection listen(Listener listener) { return listeners_.connect(std::move(listener)); }
  // Returns whether a listener claimed the key.
  bool deliver(const KeyEvent& event) const { return listeners_.emit(event); }

 private:
  ClaimSignal<const KeyEvent&> listeners_;
};

}  // namespace platform
