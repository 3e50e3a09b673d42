#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

// A log that a long run cannot grow without end: it keeps the latest `window` entries (up to
// twice that between trims, so a push stays cheap) unless a reader asks for the whole of it.
// Traces listen to the observers, not to a History, so they see every entry either way.
template <class T>
class History {
 public:
  static constexpr std::size_t window = 256;

  void push(T entry) {
    if (!whole_ && entries_.size() >= 2 * window)
      entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - window));
    entries_.push_back(std::move(entry));
  }
  // From now on every entry is kept (a test that reads the log from its start).
  void keepWhole() { whole_ = true; }
  const std::vector<T>& entries() const { return entries_; }

 private:
  std::vector<T> entries_;
  bool whole_ = false;
};

}  // namespace platform
