#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/display.hpp"

// The frames of the star image, in sheet units (pixels of the 256 by 256 image).
namespace quilbo::starSheet {

extern const platform::ImageSheet sheet;  // no file: the board names the image
extern const std::map<std::string, int> frameIndex;

const platform::ImageSheet& getSheet();
std::optional<int> getFrameIndex(const std::string& name);

}  // namespace quilbo::starSheet
