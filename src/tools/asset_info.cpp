// What the game's own readers find in its asset files, for the site's build, so the page times
// each sound exactly as the desktop and the headless runs do.
//   quilbo-asset-info wav-length FILE...
// prints one line per file: its length in ms (the shortest digits that read back as the same
// double), or "none" when it cannot be played.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wav.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != "wav-length") {
    std::fputs("usage: quilbo-asset-info wav-length FILE...\n", stderr);
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const std::optional<double> ms = platform::wavLengthMs(argv[i]);
    if (!ms) {
      std::puts("none");
      continue;
    }
    char digits[32];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *ms);
    if (error != std::errc{}) return 1;
    std::printf("%.*s\n", static_cast<int>(end - digits), digits);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
