#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/signal.hpp"

namespace platform {

enum class KeyPhase { down, up };
const char* toString(KeyPhase phase);

// Every key's name is one lowercase word of letters and digits, the same from every backend, in
// scripts and in recordings.
inline bool isKeyName(std::string_view name) {
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return !name.empty();
}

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
