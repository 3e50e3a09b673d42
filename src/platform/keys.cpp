#include "platform/keys.hpp"

#include <algorithm>

namespace platform {

const char* toString(KeyPhase phase) { return phase == KeyPhase::down ? "down" : "up"; }

std::uint64_t Keys::listen(Listener listener) {
  std::uint64_t id = nextId_++;
  entries_.push_back(Entry{id, std::move(listener), false});
  return id;
}

void Keys::stopListening(std::uint64_t id) {
  for (auto& entry : entries_) {
    if (entry.id == id) entry.removed = true;
  }
  if (delivering_ == 0) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
  }
}

bool Keys::deliver(const KeyEvent& event) {
  bool handled = false;
  ++delivering_;
  // Indexes, not iterators: a listener may add listeners; those hear the next key.
  std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
    if (entries_[i].removed) continue;
    Listener call = entries_[i].call;
    if (call && call(event)) handled = true;
  }
  if (--delivering_ == 0) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.removed; }),
                   entries_.end());
  }
  return handled;
}

}  // namespace platform
