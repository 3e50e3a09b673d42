#pragma once

#include <algorithm>

#include "platform/app.hpp"
#include "shared.hpp"

namespace quilbo {

// The visible area less the device's safe-area insets, in content units: what is neither under a
// notch nor under a gesture bar. Taken from the screen edges of start-up, like them never updated.
inline platform::ScreenEdges safeArea(platform::App& app) {
  auto area = shared(app).edges;
  const auto& insets = app.device().safeInsets();
  area.left += insets.left;
  area.right -= insets.right;
  area.top += insets.top;
  area.bottom -= insets.bottom;
  return area;
}

// The visible height less the top and bottom insets: the board sizes its tiles by it, the HUD places its texts.
inline double safeAreaHeight(platform::App& app) {
  const auto& e = shared(app).edges;
  const auto& insets = app.device().safeInsets();
  return (e.bottom - e.top) - (insets.top + insets.bottom);
}

// The lowest centre for a button of the menu style, its lower edge 25 units above the safe area's
// bottom: the board's and the results' "Menu" stand there.
inline double bottomButtonY(platform::App& app) { return safeArea(app).bottom - 50; }

// A centre `y` kept where it is unless that would take the button below bottomButtonY.
inline double keepAboveBottom(platform::App& app, double y) { return std::min(y, bottomButtonY(app)); }

}  // namespace quilbo
