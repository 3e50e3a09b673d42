// tools/storm: many seeded storms, their figures, and each failing one saved shrunk.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "storm/storm.hpp"

int main(int argc, char** argv) {
  long long seeds = 20;
  int steps = 300;
  unsigned first = 1;
  std::string out = "storm-failures";
  // Flags and values are read in pairs; a last flag without its value stays unread here and is
  // caught by the count below.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    char* end = nullptr;
    const long long n = std::strtoll(value.c_str(), &end, 10);
    // The whole value must be digits that strtoll accepts: "12x" stops at the x and fails, and a
    // huge number is clamped and fails the upper bound.
    const bool number = !value.empty() && *end == '\0' && n > 0 && n <= 1000000;
    if (flag == "--out") {
      out = value;
    } else if (!number) {
      std::cerr << "storm: " << flag << " needs a whole number from 1 to 1000000\n";
      return 2;
    } else if (flag == "--seeds") {
      seeds = n;
    } else if (flag == "--steps") {
      steps = static_cast<int>(n);
    } else if (flag == "--first") {
      first = static_cast<unsigned>(n);
    } else {
      std::cerr << "storm: unknown option " << flag << " (--seeds N --steps M --first SEED --out DIR)\n";
      return 2;
    }
  }
  // The program name counts too, so complete pairs make argc odd.
  if (argc % 2 == 0) {
    std::cerr << "usage: storm [--seeds N] [--steps M] [--first SEED] [--out DIR]\n";
    return 2;
  }
  storm::Figures total;
  int failures = 0;
  for (long long i = 0; i < seeds; ++i) {
    // Seeds run on from the first: --first 5 --seeds 3 plays 5, 6 and 7.
    const unsigned seed = first + static_cast<unsigned>(i);
    const storm::Outcome o = storm::run({seed, steps, std::nullopt}, QUILBO_ASSET_DIR);
    total += o.figures;
    if (o.broken.empty()) continue;
    ++failures;
    // Made only on a failure, so a run without one leaves no folder.
    std::filesystem::create_directories(out);
    const std::string file = out + "/storm-" + std::to_string(seed) + ".txt";
    std::ofstream(file) << "# " << o.broken << "\n" << storm::shrink(o.script, QUILBO_ASSET_DIR);
    std::cout << "storm: seed " << seed << ": " << o.broken << " (shrunk script: " << file << ")\n";
  }
  std::cout << "storm: " << total.runs << " runs, " << total.frames << " frames, " << total.boards << " boards, "
            << total.matches << " matches, " << total.adverts << " adverts, " << total.alerts << " alerts, "
            << total.touchesAcross << " touches held across a change; " << failures << " broke a rule\n";
  // The exit status is 0 when no rule broke, 1 when one did and 2 for bad arguments.
  return failures ? 1 : 0;
}
