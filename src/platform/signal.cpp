/*
 * Lets listeners leave a signal at any moment, even from inside a delivery. A disconnected slot is
 * marked at once, but while deliveries run it stays in the list until the outermost one ends.
 * Connections hold only weak pointers, so a listener's handle and its signal may go in either
 * order.
 */
#include "platform/signal.hpp"

#include <algorithm>
#include <iterator>

namespace platform {

namespace detail {

void Slots::remove(Slot& slot) {
  slot.connected = false;
  if (delivering_ > 0) {
    dirty_ = true;
    return;
  }
  slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [&](const auto& s) { return s.get() == &slot; }),
               slots_.end());
}

void Slots::disconnectAll() {
  for (const auto& slot : slots_) slot->connected = false;
  dirty_ = true;
  if (delivering_ == 0) compact();
}

std::size_t Slots::connectedCount() const {
  return static_cast<std::size_t>(
      std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->connected; }));
}

void Slots::compact() {
  if (!dirty_) return;
  dirty_ = false;
  // Stable, so the listeners that remain keep their connection order.
  auto firstGone = std::stable_partition(slots_.begin(), slots_.end(), [](const auto& s) { return s->connected; });
  const std::vector<std::shared_ptr<Slot>> gone(std::make_move_iterator(firstGone),
                                                std::make_move_iterator(slots_.end()));
  slots_.erase(firstGone, slots_.end());
  // `gone` is freed only now that the list is whole: a closure that goes may disconnect others.
}

Slots::Delivery::~Delivery() {
  // With two nested deliveries, the inner one's end takes the count from 2 to 1 and removes
  // nothing.
  if (--slots_.delivering_ == 0) slots_.compact();
}

}  // namespace detail

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    disconnect();
    slots_ = std::move(other.slots_);
    slot_ = std::move(other.slot_);
  }
  return *this;
}

void Connection::disconnect() {
  const std::shared_ptr<detail::Slot> slot = slot_.lock();
  const std::shared_ptr<detail::Slots> slots = slots_.lock();
  // Both handles are emptied first, so a second call finds nothing to do. The local `slot` keeps
  // the closure alive until remove() has finished with the list.
  slot_.reset();
  slots_.reset();
  if (!slot || !slot->connected) return;
  if (slots) {
    slots->remove(*slot);
  } else {
    slot->connected = false;
  }
}

bool Connection::connected() const {
  const std::shared_ptr<detail::Slot> slot = slot_.lock();
  return slot && slot->connected;
}

}  // namespace platform
