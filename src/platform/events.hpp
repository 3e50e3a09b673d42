#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "platform/clock.hpp"
#include "platform/display.hpp"
#include "platform/signal.hpp"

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

// Application-wide events by name, delivered inside the poster's call. A listener added during
// a delivery hears the next post; one disconnected during a delivery is not called again.
class EventBus {
 public:
  explicit EventBus(const Clock& clock);
  ~EventBus();
  EventBus(const EventBus&) = delete;
  EventBus& operator=(const EventBus&) = delete;
  Connection listen(const std::string& name, Listener listener);
  // `time` in fields (a number) overrides the post's time.
  void post(const std::string& name, const Fields& fields = {});
  std::size_t listenerCount(const std::string& name) const;
  // Observers see every post, of any name, before its listeners do (traces, tests).
  Connection observe(Listener observer);

 private:
  const Clock& clock_;
  std::map<std::string, Signal<const Event&>> listeners_;
  Signal<const Event&> observers_;
};

}  // namespace platform
