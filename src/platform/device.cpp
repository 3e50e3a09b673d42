/*
 * Works out how the content plane sits on a screen: a uniform scale, the size visible at that
 * scale and the edges around the centred content. A Device computes its visible size once, when
 * built. The naming of double-density images is separate from this.
 */
#include "platform/device.hpp"

#include <algorithm>
#include <utility>

namespace platform {

double letterboxScale(double screenWidth, double screenHeight, Size content) {
  // A screen without a size (a profile not filled in) is taken as the content size, so
  // nothing downstream divides by zero.
  if (!(screenWidth > 0) || !(screenHeight > 0)) return 1;
  // The smaller ratio lets both sides fit: 1200 by 1920 pixels over 600 by 1024 gives min(2,
  // 1.875), so 640 units show across.
  return std::min(screenWidth / content.width, screenHeight / content.height);
}

Size visibleSize(double screenWidth, double screenHeight, Size content) {
  if (!(screenWidth > 0) || !(screenHeight > 0)) return content;
  const double scale = letterboxScale(screenWidth, screenHeight, content);
  return {screenWidth / scale, screenHeight / scale};
}

ScreenEdges ScreenEdges::of(Size visible, Size content) {
  const double marginX = (visible.width - content.width) / 2;
  const double marginY = (visible.height - content.height) / 2;
  return {-marginX, content.width + marginX, -marginY, content.height + marginY};
}

Device::Device(DeviceProfile profile)
    : profile_(std::move(profile)),
      visible_(visibleSize(profile_.screenWidth, profile_.screenHeight, profile_.content)) {}

std::string twinName(const std::string& file) {
  const auto slash = file.find_last_of('/');
  const auto dot = file.find_last_of('.');
  // A dot in a folder name, as in "a.b/c", starts no extension.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension) return file + imageTwinSuffix;
  return file.substr(0, dot) + imageTwinSuffix + file.substr(dot);
}

}  // namespace platform
