/*
 * Fits the content area into an output of any size and works out how much of the margins shows
 * around it.
 */
#include "platform/letterbox.hpp"

#include <algorithm>

namespace platform {

Bounds Letterbox::area() const {
  ScreenEdges e = ScreenEdges::of(visible);
  return {e.left, e.top, e.right, e.bottom};
}

Letterbox letterboxOf(double outputWidth, double outputHeight, const LetterboxSettings& settings) {
  Letterbox box;
  box.border = settings.border;
  if (outputWidth <= 0 || outputHeight <= 0) return box;
  double scale = std::min(outputWidth / contentWidth, outputHeight / contentHeight);
  // Dividing by the scale gives content units, so the tighter axis shows exactly its content size.
  box.visible = {std::min(outputWidth / scale, settings.maxVisible.width),
                 std::min(outputHeight / scale, settings.maxVisible.height)};
  return box;
}

}  // namespace platform
