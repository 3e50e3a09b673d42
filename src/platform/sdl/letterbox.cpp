#include "platform/sdl/letterbox.hpp"

#include <algorithm>

namespace platform::sdl {

Letterbox Letterbox::fit(double outputWidth, double outputHeight, const platform::Letterbox& box) {
  Letterbox mapping;
  if (outputWidth <= 0 || outputHeight <= 0) return mapping;
  mapping.scale = std::min(outputWidth / contentWidth, outputHeight / contentHeight);
  // A visible area kept from an output of another shape must still fit whole; the comparison
  // keeps the content's own scale, to the last bit, whenever that already shows all of it.
  const double fitsVisible = std::min(outputWidth / box.visible.width, outputHeight / box.visible.height);
  if (fitsVisible < mapping.scale * (1 - 1e-9)) mapping.scale = fitsVisible;
  mapping.offsetX = (outputWidth - contentWidth * mapping.scale) / 2;
  mapping.offsetY = (outputHeight - contentHeight * mapping.scale) / 2;
  mapping.visible = box.visible;
  return mapping;
}

DeviceProfile profileFor(double outputWidth, double outputHeight, const LetterboxSettings& settings) {
  Letterbox box = Letterbox::of(outputWidth, outputHeight, settings);
  DeviceProfile profile;
  profile.platform = "desktop";
  profile.screenWidth = box.width();
  profile.screenHeight = box.height();
  return profile;
}

}  // namespace platform::sdl
