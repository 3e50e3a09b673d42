#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class KeyPhase { down, up };
const char* toString(KeyPhase phase);

struct KeyEvent {
  std::string keyName;  // "back", "volumeUp", "volumeDown", ...
  KeyPhase phase = KeyPhase::down;
};

// Application-wide key listeners. A listener returns true to mark the key handled, which
// suppresses the system's own action (for "back": leaving the application). Every listener
// sees every key, in the order they started listening; one added during a delivery hears
// the next key, one removed during a delivery hears nothing more.
class Keys {
 public:
  using Listener = std::function<bool(const KeyEvent&)>;
  std::uint64_t listen(Listener listener);
  void stopListening(std::uint64_t id);
  // Returns whether a listener handled the key.
  bool deliver(const KeyEvent& event);

 private:
  struct Entry {
    std::uint64_t id;
    Listener call;
    bool removed = false;
  };
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  int delivering_ = 0;  // nesting depth; removed entries are erased only at depth 0
};

}  // namespace platform
