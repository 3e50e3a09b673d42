#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/signal.hpp"

namespace platform {

// Calls delayed by a number of displayed frames: `seconds` becomes ceil(seconds * 30) frames,
// so 1.5 s fires on the 45th frame after the one in which it was asked.
class FrameCalls {
 public:
  explicit FrameCalls(const Clock& clock) : clock_(clock) {}
  void after(double seconds, std::function<void()> call);
  void cancelAll();
  std::size_t pendingCount() const { return pending_.size(); }
  void step();

 private:
  struct Pending {
    int dueFrame;
    std::uint64_t order;
    std::function<void()> call;
  };
  const Clock& clock_;
  std::vector<Pending> pending_;
  std::uint64_t nextOrder_ = 0;
  std::uint64_t generation_ = 0;  // bumped by cancelAll, so a call can cancel the rest safely
};

// The per-frame event, with the time in ms since start.
class FrameListeners {
 public:
  using Listener = std::function<void(double nowMs)>;
  Connection add(Listener listener) { return listeners_.connect(std::move(listener)); }
  void deliver(double nowMs) const { listeners_.emit(nowMs); }
  bool empty() const { return listeners_.size() == 0; }

 private:
  Signal<double> listeners_;
};

}  // namespace platform
