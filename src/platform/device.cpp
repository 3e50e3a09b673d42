/*
 * Fits the fixed content area into a screen of any shape and tells how much shows around it, in
 * content units. Device works out the visible size once, when constructed, and derives the edges
 * from it on request.
 */
#include "platform/device.hpp"

#include <algorithm>
#include <utility>

namespace platform {

double letterboxScale(double screenWidth, double screenHeight) {
  // A screen without a size (a profile not filled in) is taken as the content size, so
  // nothing downstream divides by zero.
  if (!(screenWidth > 0) || !(screenHeight > 0)) return 1;
  // The smaller ratio lets both sides fit: 1200 by 1600 pixels gives min(2, 1.5625), so 768 by
  // 1024 units are visible and the left and right edges lie at -84 and 684.
  return std::min(screenWidth / contentWidth, screenHeight / contentHeight);
}

Size visibleSize(double screenWidth, double screenHeight) {
  if (!(screenWidth > 0) || !(screenHeight > 0)) return {contentWidth, contentHeight};
  const double scale = letterboxScale(screenWidth, screenHeight);
  return {screenWidth / scale, screenHeight / scale};
}

ScreenEdges ScreenEdges::of(Size visible) {
  const double marginX = (visible.width - contentWidth) / 2;
  const double marginY = (visible.height - contentHeight) / 2;
  return {-marginX, contentWidth + marginX, -marginY, contentHeight + marginY};
}

Device::Device(DeviceProfile profile)
    : profile_(std::move(profile)), visible_(visibleSize(profile_.screenWidth, profile_.screenHeight)) {}

std::string twinName(const std::string& file) {
  const auto slash = file.find_last_of('/');
  const auto dot = file.find_last_of('.');
  // A dot before the last slash belongs to a folder: "art.v2/hero" becomes "art.v2/hero@2x".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension) return file + imageTwinSuffix;
  return file.substr(0, dot) + imageTwinSuffix + file.substr(dot);
}

}  // namespace platform
