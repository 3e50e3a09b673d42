#pragma once

#include "platform/color.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"

namespace platform {

// How much of the content plane's margins a backend may show and what lies around them. A game
// whose backgrounds reach past the content area says how far; by default nothing past the content
// area shows, and the rest of the screen is black.
struct LetterboxSettings {
  Size maxVisible{contentWidth, contentHeight};
  Color border{0, 0, 0};
};

// The visible part of the content plane, centred on the content area, in content units, and the
// colour of the screen around it.
struct Letterbox {
  Size visible{contentWidth, contentHeight};
  Color border{0, 0, 0};
  // The visible area, where everything is clipped.
  Bounds area() const;
  friend bool operator==(const Letterbox& a, const Letterbox& b) {
    return a.visible.width == b.visible.width && a.visible.height == b.visible.height && a.border == b.border;
  }
};

// The letterbox of an output of this size (in any unit, pixels say): the content scaled uniformly
// until it fits whole, and as much of the margins as fits, up to `settings.maxVisible`.
Letterbox letterboxOf(double outputWidth, double outputHeight, const LetterboxSettings& settings);

}  // namespace platform
