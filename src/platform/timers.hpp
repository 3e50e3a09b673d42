#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/clock.hpp"
#include "platform/handle.hpp"

namespace platform {

class Timers;
// Owns one armed timer: cancelled when the handle goes or is given another; a default one
// holds nothing.
using TimerHandle = EntryHandle<Timers>;

// Whose time a timer counts: the game's stands still while the game is paused, the engine's
// own (an advert's load delay and closing) goes on.
enum class TimerOwner { game, engine };

// Calls after a delay, once or repeated without end, fired by the loop between input and the
// per-frame event. Timers due in one iteration fire in order of due time, then of arming; a
// timer armed while timers fire waits for a later iteration.
class Timers {
 public:
  // The game's timers count on `game`, the engine's on `engine`; one clock serves both when the
  // game is never paused.
  explicit Timers(const Clock& clock) : Timers(clock, clock) {}
  Timers(const Clock& engine, const Clock& game) : engine_(engine), game_(game) {}
  // Handles find the timers by address.
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  // iterations 1: once; 0 (or less): without end. The timer lasts as long as the handle.
  TimerHandle performWithDelay(double delayMs, std::function<void()> call, int iterations = 1,
                               TimerOwner owner = TimerOwner::game);
  // A timer nobody holds: it runs to its end (never, when it repeats without end). Only for a
  // call whose captures outlive the timers, or that checks what it acts on before acting.
  void performDetached(double delayMs, std::function<void()> call, int iterations = 1,
                       TimerOwner owner = TimerOwner::game);
  std::size_t pendingCount() const;
  // While the game is paused only the engine's timers fire; the game's keep the time they had
  // left, since their clock stands still.
  void fireDue(bool gamePaused = false);
  // The engine's time at which the next timer falls due, or none; the game's timers count only
  // while the game runs.
  std::optional<double> nextDue(bool gamePaused = false) const;

 private:
  struct Entry {
    TimerOwner owner;
    double dueMs;  // these three on the owner's clock
    double armedMs;
    double delayMs;
    long long fired = 0;  // a repeating timer's due time is computed from this, never accumulated
    int remaining;        // 0: without end
    std::uint64_t order;  // arming order; a repeating timer takes a new one when it re-arms
    // Shared so a callback that cancels its own timer keeps running on a live closure.
    std::shared_ptr<std::function<void()>> call;
  };
  friend class EntryHandle<Timers>;
  std::uint64_t arm(double delayMs, std::function<void()> call, int iterations, TimerOwner owner);
  // Cancelling a fired or cancelled timer does nothing.
  void cancelEntry(std::uint64_t id);
  bool holdsEntry(std::uint64_t id) const { return entries_.count(id) != 0; }
  const Clock& clockOf(TimerOwner owner) const { return owner == TimerOwner::game ? game_ : engine_; }
  const Clock& engine_;
  const Clock& game_;
  std::map<std::uint64_t, Entry> entries_;  // by handle id
  std::uint64_t nextId_ = 1;
  std::uint64_t nextOrder_ = 0;
  const ListAnchor<Timers> anchor_ = std::make_shared<Timers* const>(this);  // last: goes first
};

}  // namespace platform
