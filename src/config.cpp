#include "config.hpp"

#include <string_view>

#include "platform/clock.hpp"
#include "platform/device.hpp"

namespace quilbo::config {

namespace {

constexpr DisplayProfile profile;

// The engine steps frames and picks image twins by its own constants; a profile that says
// otherwise would be applied by nobody, so the build stops instead of letting the two drift apart.
static_assert(profile.fps == platform::framesPerSecond);
static_assert(std::string_view(profile.imageSuffix.suffix) == platform::imageTwinSuffix &&
              profile.imageSuffix.fromPixelsPerUnit == platform::imageTwinFromPixelsPerUnit);
static_assert(profile.content.width > 0 && profile.content.height > 0);
// The content area always shows whole; the margins can only add to it.
static_assert(profile.letterbox.maxVisible.width >= profile.content.width &&
              profile.letterbox.maxVisible.height >= profile.content.height);

}  // namespace

const DisplayProfile& displayProfile() { return profile; }

}  // namespace quilbo::config
