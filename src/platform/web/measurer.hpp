#pragma once

#include <string>

#include "platform/display.hpp"

namespace platform::web {

// The canvas's own metrics of one line at its content size, with the fonts the page loaded:
// measured at the nearest whole pixel size and scaled, as the desktop measures, so what is
// measured is what is drawn.
class CanvasTextMeasurer : public TextMeasurer {
 public:
  TextMetrics measure(const std::string& font, double size, const std::string& text) override;
};

}  // namespace platform::web
