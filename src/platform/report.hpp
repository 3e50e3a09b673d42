#pragma once

#include <functional>
#include <set>
#include <string>

namespace platform {

// Where a backend's own problems go (a missing or broken file, no sound card): standard error
// unless told otherwise, each one once. Every backend words a bad file alike, so a window and a
// headless run of the same assets say the same. The process has one standard error, so the
// reporters that write there share what was said: a headless run's file check, its screenshots
// and its font measurer name a bad file once between them.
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

}  // namespace platform
