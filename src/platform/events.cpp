#include "platform/events.hpp"

#include <algorithm>

namespace platform {

std::string Event::text(const std::string& field) const {
  auto it = fields.find(field);
  if (it == fields.end()) return "";
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : "";
}

EventBus::EventBus(const Clock& clock) : clock_(clock) {}

EventBus::~EventBus() = default;

ListenerId EventBus::listen(const std::string& name, Listener listener) {
  const ListenerId id{nextId_++};
  listeners_[name].push_back({id.id, std::make_shared<Listener>(std::move(listener))});
  return id;
}

void EventBus::stopListening(const std::string& name, ListenerId id) {
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  auto& entries = it->second;
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.id == id.id; }),
                entries.end());
  if (entries.empty()) listeners_.erase(it);
}

void EventBus::post(const std::string& name, const Fields& fields) {
  Event event{name, clock_.now(), fields};
  auto time = fields.find("time");
  if (time != fields.end())
    if (const auto* t = std::get_if<double>(&time->second)) event.time = *t;

  if (observer_) observer_(event);

  auto it = listeners_.find(name);
  if (it == listeners_.end()) return;
  // The listeners of this moment; each is checked again before its call, since an earlier
  // one may have stopped it.
  const std::vector<Entry> snapshot = it->second;
  for (const Entry& entry : snapshot) {
    auto now = listeners_.find(name);
    if (now == listeners_.end()) return;
    const auto& live = now->second;
    const bool stillListening = std::any_of(live.begin(), live.end(), [&](const Entry& e) { return e.id == entry.id; });
    if (!stillListening) continue;
    (*entry.call)(event);
  }
}

std::size_t EventBus::listenerCount(const std::string& name) const {
  auto it = listeners_.find(name);
  return it == listeners_.end() ? 0 : it->second.size();
}

Subscription::Subscription(EventBus& bus, std::string name, Listener listener)
    : bus_(&bus), name_(std::move(name)), id_(bus.listen(name_, std::move(listener))) {}

Subscription::Subscription(Subscription&& other) noexcept
    : bus_(other.bus_), name_(std::move(other.name_)), id_(other.id_) {
  other.bus_ = nullptr;
  other.id_ = {};
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    reset();
    bus_ = other.bus_;
    name_ = std::move(other.name_);
    id_ = other.id_;
    other.bus_ = nullptr;
    other.id_ = {};
  }
  return *this;
}

void Subscription::reset() {
  if (bus_) bus_->stopListening(name_, id_);
  bus_ = nullptr;
  id_ = {};
}

}  // namespace platform
