#pragma once

#include "platform/letterbox.hpp"

namespace quilbo::config {

// The display profile, fixed when the game is built; the platform applies it before start-up.
enum class Scale { letterbox };

struct ImageSuffix {
  const char* suffix;
  double fromPixelsPerUnit;  // used from this many device pixels per content unit
};

struct DisplayProfile {
  double contentWidth = 600;
  double contentHeight = 1024;
  bool portrait = true;
  Scale scale = Scale::letterbox;
  int fps = 30;
  ImageSuffix imageSuffix{"@2x", 1.5};
  // The backgrounds cover 768 by 1300 units, so that much of the margins may show; the screen
  // beyond them is this dark grey.
  platform::LetterboxSettings letterbox{{768, 1300}, {18, 18, 22}};
  const char* displayName = "Quilbo";
  const char* version = "1.6";
};

const DisplayProfile& displayProfile();

}  // namespace quilbo::config
