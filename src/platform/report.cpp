#include "platform/report.hpp"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {

// Whether `key` is said on standard error for the first time in this process.
bool firstOnStandardError(const std::string& key) {
  static std::mutex guard;
  static std::set<std::string> said;
  const std::lock_guard<std::mutex> lock(guard);
  return said.insert(key).second;
}

}  // namespace

void Reporter::once(const std::string& key, const std::string& message) {
  if (!seen_.insert(key).second) return;
  if (sink_) {
    sink_(message);
  } else if (firstOnStandardError(key)) {
    std::fprintf(stderr, "quilbo: %s\n", message.c_str());
  }
}

}  // namespace platform
