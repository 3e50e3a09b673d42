#pragma once

#include "scripts/pushButtonClass.hpp"

namespace quilbo {

// Resting outlines of the menu buttons: black on a list entry, grey on a footer or an option.
inline const platform::Color outlineBlack{0, 0, 0};
inline const platform::Color outlineGrey{51, 51, 51};

// The yellow menu button the board and every screen share; only the label size and the resting
// outline vary.
inline ButtonOptions menuStyle(double labelSize, platform::Color unselStroke) {
  ButtonOptions o;
  o.width = 250;
  o.height = 50;
  o.labelSize = labelSize;
  o.labelColor = platform::Color{1, 15, 42};
  o.selFill = platform::Color{253, 229, 0};
  o.unselFill = platform::Color{253, 229, 0};
  o.selStroke = platform::Color{255, 255, 255};
  o.unselStroke = unselStroke;
  return o;
}

}  // namespace quilbo
