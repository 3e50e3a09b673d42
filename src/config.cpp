#include "config.hpp"

#include "platform/clock.hpp"
#include "platform/device.hpp"

namespace quilbo::config {

namespace {

constexpr DisplayProfile profile;

// The engine lays out and steps frames by its own constants; a profile that says otherwise
// would be applied by nobody, so the build stops instead of letting the two drift apart.
static_assert(profile.contentWidth == platform::contentWidth && profile.contentHeight == platform::contentHeight);
static_assert(profile.fps == platform::framesPerSecond);

}  // namespace

const DisplayProfile& displayProfile() { return profile; }

std::string twinName(const std::string& file) {
  const auto slash = file.find_last_of('/');
  const auto dot = file.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (!hasExtension) return file + profile.imageSuffix.suffix;
  return file.substr(0, dot) + profile.imageSuffix.suffix + file.substr(dot);
}

std::string imageFile(const std::string& file, double pixelsPerUnit, bool twinExists) {
  if (twinExists && pixelsPerUnit >= profile.imageSuffix.fromPixelsPerUnit) return twinName(file);
  return file;
}

}  // namespace quilbo::config
