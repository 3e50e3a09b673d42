#pragma once

#include "platform/app.hpp"
#include "scripts/pushButtonClass.hpp"

namespace quilbo::ifc {

inline constexpr double centreX = platform::contentWidth / 2;
inline constexpr double centreY = platform::contentHeight / 2;
// "Options" and "Back" stand this far below the content centre.
inline constexpr double footerOffset = 420;
inline constexpr double effectMs = 500;

inline const platform::Color outlineBlack{0, 0, 0};
inline const platform::Color outlineGrey{51, 51, 51};

// The yellow menu button every screen shares; only the label size and the resting outline vary.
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

// Centre of entry `index` (from 0) of a list of `count` buttons: the offset counts 80 a
// button while they stand 70 apart, so the list sits a little above the centre.
inline double listY(int index, int count) { return centreY - count * 80.0 / 2 + index * 70.0; }

// The sky behind the title and play screens, wider and taller than the content area.
void drawSky(platform::Group& view);
// A 768 by 650 picture whose top edge lies on the content centre.
void drawGround(platform::Group& view, const std::string& file);

void postClick(platform::App& app);

}  // namespace quilbo::ifc
