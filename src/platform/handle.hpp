#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace platform {

// Where a list of timers or tweens can be found while it lives. The list owns the strong
// pointer, declared last so it goes first: a handle that goes with the list's entries (one
// held in a callback) finds nothing to cancel.
template <class List>
using ListAnchor = std::shared_ptr<List* const>;

// One entry of such a list, cancelled when the handle goes or is given another, as a
// signal's Connection disconnects. It may outlive its list, which only makes it inert.
// `List` provides cancelEntry(id) and holdsEntry(id).
template <class List>
class [[nodiscard]] EntryHandle {
 public:
  EntryHandle() = default;
  EntryHandle(const ListAnchor<List>& list, std::uint64_t id) : list_(list), id_(id) {}
  ~EntryHandle() { cancel(); }
  EntryHandle(EntryHandle&& other) noexcept : list_(std::move(other.list_)), id_(std::exchange(other.id_, 0)) {}
  EntryHandle& operator=(EntryHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      list_ = std::move(other.list_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  EntryHandle(const EntryHandle&) = delete;
  EntryHandle& operator=(const EntryHandle&) = delete;

  // Stops the entry and lets go of it; one that has run out (a fired timer, a finished tween)
  // is left alone. The handle is emptied first: cancelling may destroy a callback that owns
  // another handle, even this one's owner.
  void cancel() {
    const std::uint64_t id = std::exchange(id_, 0);
    const ListAnchor<List> list = std::exchange(list_, {}).lock();
    if (list && id != 0) (*list)->cancelEntry(id);
  }
  // Still to fire or to finish.
  bool pending() const {
    const ListAnchor<List> list = list_.lock();
    return list && id_ != 0 && (*list)->holdsEntry(id_);
  }
  // Holds an entry, run out or not, until cancelled or moved from.
  explicit operator bool() const { return id_ != 0; }

 private:
  std::weak_ptr<List* const> list_;
  std::uint64_t id_ = 0;
};

}  // namespace platform
