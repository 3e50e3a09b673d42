#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace detail {

struct Slot {
  virtual ~Slot() = default;
  bool connected = true;
};

// A signal's listeners in the order they connected. One disconnected while a delivery runs is
// only marked, and leaves the list once no delivery runs: indexes stay valid for every
// delivery in progress, nested ones included.
class Slots {
 public:
  void add(std::shared_ptr<Slot> slot) { slots_.push_back(std::move(slot)); }
  void remove(Slot& slot);
  void disconnectAll();
  std::size_t connectedCount() const;
  std::size_t end() const { return slots_.size(); }
  const std::shared_ptr<Slot>& at(std::size_t i) const { return slots_[i]; }

  // Held for the length of one delivery.
  class Delivery {
   public:
    explicit Delivery(Slots& slots) : slots_(slots) { ++slots_.delivering_; }
    ~Delivery();
    Delivery(const Delivery&) = delete;
    Delivery& operator=(const Delivery&) = delete;

   private:
    Slots& slots_;
  };

 private:
  void compact();
  std::vector<std::shared_ptr<Slot>> slots_;
  int delivering_ = 0;
  bool dirty_ = false;
};

template <class R, class... Args>
class SignalBase;

}  // namespace detail

// One listener's place on a signal: it disconnects when it goes, or on disconnect(). It may
// outlive its signal, which only makes it inert.
class [[nodiscard]] Connection {
 public:
  Connection() = default;
  ~Connection() { disconnect(); }
  Connection(Connection&& other) noexcept = default;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void disconnect();
  bool connected() const;

 private:
  template <class R, class... Args>
  friend class detail::SignalBase;
  Connection(std::weak_ptr<detail::Slots> slots, std::weak_ptr<detail::Slot> slot)
      : slots_(std::move(slots)), slot_(std::move(slot)) {}
  std::weak_ptr<detail::Slots> slots_;
  std::weak_ptr<detail::Slot> slot_;
};

namespace detail {

template <class R, class... Args>
class SignalBase {
 public:
  using Function = std::function<R(Args...)>;
  SignalBase() = default;
  ~SignalBase() { slots_->disconnectAll(); }
  SignalBase(const SignalBase&) = delete;
  SignalBase& operator=(const SignalBase&) = delete;

  Connection connect(Function f) {
    auto slot = std::make_shared<Typed>(std::move(f));
    slots_->add(slot);
    return Connection(slots_, slot);
  }
  std::size_t size() const { return slots_->connectedCount(); }

 protected:
  // Calls `visit` with each listener connected when the delivery begins, in connection
  // order, skipping any disconnected meanwhile; stops at the first that `visit` says to.
  template <class Visit>
  bool deliver(Visit visit) const {
    // Shared: the listeners stay while they run, even when one destroys the signal.
    const std::shared_ptr<Slots> slots = slots_;
    const Slots::Delivery delivery(*slots);
    const std::size_t count = slots->end();
    for (std::size_t i = 0; i < count; ++i) {
      // A copy: a listener that disconnects itself keeps its closure until it returns.
      const std::shared_ptr<Slot> slot = slots->at(i);
      if (!slot->connected) continue;
      const auto& call = static_cast<const Typed&>(*slot).call;
      if (call && visit(call)) return true;
    }
    return false;
  }

 private:
  struct Typed : Slot {
    explicit Typed(Function f) : call(std::move(f)) {}
    Function call;
  };
  std::shared_ptr<Slots> slots_ = std::make_shared<Slots>();
};

}  // namespace detail

// Any number of listeners, called in the order they connected. One connected during a
// delivery hears the next emission; one disconnected during a delivery is not called again.
template <class... Args>
class Signal : public detail::SignalBase<void, Args...> {
 public:
  void emit(Args... args) const {
    this->deliver([&](const auto& call) {
      call(args...);
      return false;
    });
  }
};

// As Signal, but a listener may claim what it hears by returning true: those after it hear
// nothing. emit() tells whether one did.
template <class... Args>
class ClaimSignal : public detail::SignalBase<bool, Args...> {
 public:
  bool emit(Args... args) const {
    return this->deliver([&](const auto& call) { return call(args...); });
  }
};

}  // namespace platform
