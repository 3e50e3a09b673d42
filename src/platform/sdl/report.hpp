#pragma once

#include <functional>
#include <set>
#include <string>

namespace platform::sdl {

// Where the backend's own problems go (a missing file, no sound card): standard error unless
// told otherwise, each one once.
class Reporter {
 public:
  using Sink = std::function<void(const std::string&)>;
  explicit Reporter(Sink sink = {}) : sink_(std::move(sink)) {}
  // Reports `message` unless something was already reported under `key`.
  void once(const std::string& key, const std::string& message);
  void setSink(Sink sink) { sink_ = std::move(sink); }

 private:
  Sink sink_;
  std::set<std::string> seen_;
};

}  // namespace platform::sdl
