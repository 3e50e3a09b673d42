#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/clock.hpp"
#include "platform/display.hpp"

namespace platform {

// A field of an event: plain values or a display object.
using Value = std::variant<std::monostate, bool, double, std::string, Ref<DisplayObject>>;
using Fields = std::map<std::string, Value>;

// What a listener receives: the name, the time (ms since start, unless the poster gave one)
// and a copy of the poster's fields.
struct Event {
  std::string name;
  double time = 0;
  Fields fields;

  // The field as a string, or "" when missing or of another kind.
  std::string text(const std::string& field) const;
  // The display object in a field, cast to T; null when missing, removed or of another type.
  template <class T>
  T* object(const std::string& field) const {
    auto it = fields.find(field);
    if (it == fields.end()) return nullptr;
    const auto* ref = std::get_if<Ref<DisplayObject>>(&it->second);
    return ref ? dynamic_cast<T*>(ref->get()) : nullptr;
  }
};

using Listener = std::function<void(const Event&)>;

struct ListenerId {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

// Application-wide events by name, delivered inside the poster's call. A listener added during
// a delivery hears the next post; one removed during a delivery is not called again.
class EventBus {
 public:
  explicit EventBus(const Clock& clock);
  ~EventBus();
  ListenerId listen(const std::string& name, Listener listener);
  void stopListening(const std::string& name, ListenerId id);
  // `time` in fields (a number) overrides the post's time.
  void post(const std::string& name, const Fields& fields = {});
  std::size_t listenerCount(const std::string& name) const;
  // Sees every post before its listeners do (used by traces).
  void setObserver(std::function<void(const Event&)> observer) { observer_ = std::move(observer); }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Listener> call;
  };
  const Clock& clock_;
  std::map<std::string, std::vector<Entry>> listeners_;
  std::uint64_t nextId_ = 1;
  std::function<void(const Event&)> observer_;
};

// Stops listening when it goes away.
class Subscription {
 public:
  Subscription() = default;
  Subscription(EventBus& bus, std::string name, Listener listener);
  ~Subscription() { reset(); }
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  void reset();
  bool active() const { return bus_ != nullptr; }

 private:
  EventBus* bus_ = nullptr;
  std::string name_;
  ListenerId id_;
};

}  // namespace platform
