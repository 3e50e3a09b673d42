// Resident memory of one long headless run: after 10 games and after many more (5,000 unless
// given), each a whole game from the title screen and back. Prints "games rss_kb" lines.
// "--whole-logs" keeps every log whole, as the engine once did, for comparison.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "bench_stage.hpp"
#include "main.hpp"
#include "platform/ads.hpp"

namespace {

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int games = 5000;
  bool wholeLogs = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--whole-logs")
      wholeLogs = true;
    else
      games = std::atoi(argv[i]);
  }
  platform::headless::Runner runner({}, {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = 1700000000});
  if (wholeLogs) runner.keepWholeLogs();
  platform::App& app = runner.app();
  app.console().setQuiet(true);
  app.ads().setMode(platform::AdMode::off);
  quilbo::startup(app);
  static const char* const boards[] = {"6 Tiles Easy", "12 Tiles Easy", "20 Tiles Easy"};
  for (int played = 1; played <= games; ++played) {
    const std::string fault = quilbo::bench::playGame(runner, boards[played % 3]);
    if (!fault.empty()) {
      std::cerr << "game " << played << ": " << fault << "\n";
      return 1;
    }
    if (played == 10 || played == games) std::cout << played << " " << residentKb() << std::endl;
  }
  return 0;
}
