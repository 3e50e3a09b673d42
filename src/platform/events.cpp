/*
 * Delivers named events synchronously: a post builds one event, hands it to the observers, then to
 * the listeners of that name, all by const reference.
 */
#include "platform/events.hpp"

#include <utility>

namespace platform {

std::string Event::text(const std::string& field) const {
  auto it = fields.find(field);
  if (it == fields.end()) return "";
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : "";
}

EventBus::EventBus(const Clock& clock) : clock_(clock) {}

EventBus::~EventBus() = default;

Connection EventBus::listen(const std::string& name, Listener listener) {
  // The first listener for a name creates its signal.
  return listeners_[name].connect(std::move(listener));
}

void EventBus::post(const std::string& name, const Fields& fields) {
  Event event{name, clock_.now(), fields};
  auto time = fields.find("time");
  // Only a double replaces the clock's time; a string under this name is ignored.
  if (time != fields.end())
    if (const auto* t = std::get_if<double>(&time->second)) event.time = *t;

  observers_.emit(event);
  // A name keeps its signal once listened to, so a delivery never loses its listeners midway.
  auto it = listeners_.find(name);
  // Looked up without inserting, so posting a name nobody listened to adds no entry.
  if (it != listeners_.end()) it->second.emit(event);
}

std::size_t EventBus::listenerCount(const std::string& name) const {
  auto it = listeners_.find(name);
  return it == listeners_.end() ? 0 : it->second.size();
}

Connection EventBus::observe(Listener observer) { return observers_.connect(std::move(observer)); }

}  // namespace platform
