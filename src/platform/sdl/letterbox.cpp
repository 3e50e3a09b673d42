#include "platform/sdl/letterbox.hpp"

#include <algorithm>

namespace platform::sdl {

Letterbox Letterbox::of(double outputWidth, double outputHeight) {
  Letterbox box;
  if (outputWidth <= 0 || outputHeight <= 0) return box;
  box.scale = std::min(outputWidth / contentWidth, outputHeight / contentHeight);
  box.offsetX = (outputWidth - contentWidth * box.scale) / 2;
  box.offsetY = (outputHeight - contentHeight * box.scale) / 2;
  box.visible = {std::min(outputWidth / box.scale, maxVisibleWidth),
                 std::min(outputHeight / box.scale, maxVisibleHeight)};
  return box;
}

DeviceProfile profileFor(double outputWidth, double outputHeight) {
  Letterbox box = Letterbox::of(outputWidth, outputHeight);
  DeviceProfile profile;
  profile.platform = "desktop";
  profile.screenWidth = box.width();
  profile.screenHeight = box.height();
  return profile;
}

}  // namespace platform::sdl
