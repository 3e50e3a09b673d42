#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// One input to one of our own parsers. A broken promise aborts, so the fuzzer and the corpus test
// both see it as a crash.
using Run = void (*)(const std::uint8_t* data, std::size_t size);

struct Target {
  const char* name;
  Run run;
  std::size_t maxLen;  // inputs the fuzzer tries are at most this long
};

const std::vector<Target>& targets();
const Target* findTarget(const std::string& name);

}  // namespace fuzz
