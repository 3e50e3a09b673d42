// The desktop's measure of lines of text, for the browser tests that hold the page's to it.
//   quilbo-text-size ASSET_DIR
// reads lines "FONT<tab>SIZE<tab>TEXT" and prints "WIDTH HEIGHT" for each, as the game measures.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/sdl/measurer.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: quilbo-text-size ASSET_DIR < lines of FONT<tab>SIZE<tab>TEXT\n", stderr);
    return 2;
  }
  platform::sdl::TtfTextMeasurer measurer(argv[1]);
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto tab1 = line.find('\t');
    const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
      std::fprintf(stderr, "quilbo-text-size: not FONT<tab>SIZE<tab>TEXT: %s\n", line.c_str());
      return 2;
    }
    double size = 0;
    try {
      size = std::stod(line.substr(tab1 + 1, tab2 - tab1 - 1));
    } catch (const std::exception&) {
      std::fprintf(stderr, "quilbo-text-size: not a size: %s\n", line.c_str());
      return 2;
    }
    const platform::TextMetrics m = measurer.measure(line.substr(0, tab1), size, line.substr(tab2 + 1));
    std::printf("%.17g %.17g\n", m.width, m.height);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
