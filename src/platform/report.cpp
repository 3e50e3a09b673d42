/*
 * Passes on the first message under each key, to the sink or else to standard error.
 */
#include "platform/report.hpp"

#include <cstdio>

namespace platform {

void Reporter::once(const std::string& key, const std::string& message) {
  if (!seen_.insert(key).second) return;
  if (sink_) {
    sink_(message);
  } else {
    std::fprintf(stderr, "quilbo: %s\n", message.c_str());
  }
}

}  // namespace platform
