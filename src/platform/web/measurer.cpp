/*
 * Measures text at a whole pixel size through the page, then scales the result back to the
 * requested size.
 */
#include "platform/web/measurer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/web/bridge.hpp"

namespace platform::web {

TextMetrics CanvasTextMeasurer::measure(const std::string& font, double size, const std::string& text) {
  if (size <= 0) return {};
  const int pixelSize = std::max(1, static_cast<int>(std::lround(size)));
  double out[2] = {0, 0};
  quilboTextSize(font.c_str(), pixelSize, text.c_str(), out);
  // Size 12.5 is measured at 13 and scaled by 12.5/13.
  const double k = size / pixelSize;
  return {out[0] * k, out[1] * k};
}

}  // namespace platform::web
