#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform {

// The game's single-instance modules, owned by the application context and made when first
// loaded. They go away in the reverse order of their making.
class Modules {
 public:
  Modules() = default;
  Modules(const Modules&) = delete;
  Modules& operator=(const Modules&) = delete;
  ~Modules() { clear(); }

  template <class M>
  M* find() const {
    for (const auto& e : entries_)
      if (e.type == std::type_index(typeid(M))) return static_cast<M*>(e.object.get());
    return nullptr;
  }
  template <class M, class... Args>
  M& emplace(Args&&... args) {
    auto object = std::make_shared<M>(std::forward<Args>(args)...);
    M& ref = *object;
    entries_.push_back({std::type_index(typeid(M)), std::move(object)});
    return ref;
  }
  void clear() {
    while (!entries_.empty()) {
      auto last = std::move(entries_.back());  // destroyed after it has left the list
      entries_.pop_back();
    }
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  std::vector<Entry> entries_;
};

}  // namespace platform
