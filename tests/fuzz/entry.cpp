// libFuzzer's entry for the one target named when this file is built.
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::Target* target = [] {
    const fuzz::Target* t = fuzz::findTarget(QUILBO_FUZZ_TARGET);
    if (!t) {
      std::fprintf(stderr, "fuzz: no target %s\n", QUILBO_FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  if (size <= target->maxLen) target->run(data, size);
  return 0;
}
