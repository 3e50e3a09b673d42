#pragma once

#include <map>
#include <string>
#include <vector>

// The page the web backend talks to, as a test sets it up: its canvas and pictures, and every
// paint call it was asked for, one line each.
struct FakePage {
  double cssWidth = 300;
  double cssHeight = 512;
  double ratio = 2;
  double insets[4] = {0, 0, 0, 0};                          // CSS pixels: top, left, bottom, right
  std::map<std::string, std::pair<double, double>> images;  // loaded pictures and their sizes
  std::vector<std::string> calls;
  double now = 0;
};

// Reset for each test by the fixture that uses it.
FakePage& fakePage();
