#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/clock.hpp"

namespace platform {

// Identifies one armed timer; a default one refers to nothing.
struct TimerHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(TimerHandle, TimerHandle) = default;
};

// Calls after a delay, once or repeated without end, fired by the loop between input and the
// per-frame event. Timers due in one iteration fire in order of due time, then of arming; a
// timer armed while timers fire waits for a later iteration.
class Timers {
 public:
  explicit Timers(const Clock& clock) : clock_(clock) {}
  // iterations 1: once; 0 (or less): without end.
  TimerHandle performWithDelay(double delayMs, std::function<void()> call, int iterations = 1);
  // Cancelling a fired, cancelled or default handle does nothing.
  void cancel(TimerHandle handle);
  bool isPending(TimerHandle handle) const;
  std::size_t pendingCount() const;
  void fireDue();

 private:
  struct Entry {
    double dueMs;
    double armedMs;
    double delayMs;
    long long fired = 0;  // a repeating timer's due time is computed from this, never accumulated
    int remaining;        // 0: without end
    std::uint64_t order;  // arming order; a repeating timer takes a new one when it re-arms
    // Shared so a callback that cancels its own timer keeps running on a live closure.
    std::shared_ptr<std::function<void()>> call;
  };
  const Clock& clock_;
  std::map<std::uint64_t, Entry> entries_;  // by handle id
  std::uint64_t nextId_ = 1;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace platform
