/*
 * Builds an output's device profile: the screen size comes from its letterbox mapping, the content
 * size unchanged from the settings.
 */
#include "platform/sdl/letterbox.hpp"

namespace platform::sdl {

DeviceProfile profileFor(double outputWidth, double outputHeight, const LetterboxSettings& settings) {
  const LetterboxMapping box = LetterboxMapping::of(outputWidth, outputHeight, settings);
  DeviceProfile profile;
  profile.platform = "desktop";
  profile.screenWidth = box.width();
  profile.screenHeight = box.height();
  profile.content = settings.content;
  return profile;
}

}  // namespace platform::sdl
