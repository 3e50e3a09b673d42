#include "platform/timers.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

namespace platform {

TimerHandle Timers::performWithDelay(double delayMs, std::function<void()> call, int iterations, TimerOwner owner) {
  return {anchor_, arm(delayMs, std::move(call), iterations, owner)};
}

void Timers::performDetached(double delayMs, std::function<void()> call, int iterations, TimerOwner owner) {
  arm(delayMs, std::move(call), iterations, owner);
}

std::uint64_t Timers::arm(double delayMs, std::function<void()> call, int iterations, TimerOwner owner) {
  const double delay = std::max(0.0, delayMs);
  const std::uint64_t id = nextId_++;
  const double now = clockOf(owner).now();
  entries_.emplace(id, Entry{owner, now + delay, now, delay, 0, std::max(0, iterations), nextOrder_++,
                             std::make_shared<std::function<void()>>(std::move(call))});
  return id;
}

void Timers::cancelEntry(std::uint64_t id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  // The closure goes after the entry has left the list: it may own handles that cancel others.
  const auto call = std::move(it->second.call);
  entries_.erase(it);
}

std::size_t Timers::pendingCount() const { return entries_.size(); }

std::optional<double> Timers::nextDue(bool gamePaused) const {
  const double gameLag = engine_.now() - game_.now();
  std::optional<double> next;
  for (const auto& [id, entry] : entries_) {
    const bool game = entry.owner == TimerOwner::game;
    if (game && gamePaused) continue;
    const double due = game ? entry.dueMs + gameLag : entry.dueMs;
    if (!next || due < *next) next = due;
  }
  return next;
}

void Timers::fireDue(bool gamePaused) {
  const double now = engine_.now();
  // The game's clock lags the engine's by the time the game stood still: its due times are
  // ordered among the engine's as the engine's time they fall on.
  const double gameLag = now - game_.now();
  // Decided up front: timers armed (or re-armed) by a callback wait for a later iteration.
  std::vector<std::tuple<double, std::uint64_t, std::uint64_t>> due;
  for (const auto& [id, entry] : entries_) {
    const bool game = entry.owner == TimerOwner::game;
    if (game && gamePaused) continue;
    if (entry.dueMs <= clockOf(entry.owner).now() + timeTolerance)
      due.emplace_back(game ? entry.dueMs + gameLag : entry.dueMs, entry.order, id);
  }
  std::sort(due.begin(), due.end());

  for (const auto& [dueMs, order, id] : due) {
    auto it = entries_.find(id);
    if (it == entries_.end()) continue;  // cancelled by an earlier callback
    Entry& entry = it->second;
    auto call = entry.call;
    if (entry.remaining == 1) {
      entries_.erase(it);
    } else {
      if (entry.remaining > 1) --entry.remaining;
      ++entry.fired;
      entry.dueMs = entry.armedMs + entry.delayMs * static_cast<double>(entry.fired + 1);
      entry.order = nextOrder_++;
    }
    if (*call) (*call)();
  }
}

}  // namespace platform
