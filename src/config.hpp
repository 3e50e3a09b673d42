#pragma once

#include "platform/letterbox.hpp"

namespace quilbo::config {

// The display profile, fixed when the game is built; the platform applies it before start-up.
enum class Scale { letterbox };

struct ImageSuffix {
  const char* suffix;
  double fromPixelsPerUnit;  // used from this many device pixels per content unit
};

// The content plane every screen is laid out on, in content units; the engine is given it.
inline constexpr double contentWidth = 600;
inline constexpr double contentHeight = 1024;

// The full-screen backgrounds, centred on the content centre, in content units.
inline constexpr double backgroundWidth = 768;
inline constexpr double backgroundHeight = 1400;
inline constexpr double backgroundTop = (contentHeight - backgroundHeight) / 2;
inline constexpr double backgroundBottom = backgroundTop + backgroundHeight;

// The sky of the title and play screens: (162, 218, 233) at row skyFrom to (81, 176, 209) at row
// skyTo, the rows it covered before it grew, carried on linearly to the backgrounds' edges.
inline constexpr double skyFrom = -138;
inline constexpr double skyTo = 1162;
constexpr platform::Color skyAt(double y) {
  const double k = (y - skyFrom) / (skyTo - skyFrom);
  return {162 + (81 - 162) * k, 218 + (176 - 218) * k, 233 + (209 - 233) * k};
}
// The grass along the bottom of every background.
inline constexpr platform::Color grass{0x5b, 0xb8, 0x4f};
// Where the title's hills meet its left and right edges, the splash's a little above.
inline constexpr double hillsAtTheEdges = contentHeight / 2 + 150;

struct DisplayProfile {
  platform::Size content{contentWidth, contentHeight};
  bool portrait = true;
  Scale scale = Scale::letterbox;
  int fps = 30;
  ImageSuffix imageSuffix{"@2x", 1.5};
  // The backgrounds cover 768 by 1400 units, every portrait shape from 4:3 to 9:21, so that much
  // of the margins may show; beyond them the screen carries on the backgrounds' edges: the sky
  // above, the grass below, and at the sides the sky down to where the hills meet the title's
  // edges, the grass under them.
  platform::LetterboxSettings letterbox{{backgroundWidth, backgroundHeight},
                                        {skyAt(backgroundTop),
                                         grass,
                                         {{{backgroundTop, skyAt(backgroundTop)},
                                           {hillsAtTheEdges, skyAt(hillsAtTheEdges)},
                                           {hillsAtTheEdges, grass},
                                           {backgroundBottom, grass}}}},
                                        content};
  const char* displayName = "Quilbo";
  const char* version = "1.6";
};

const DisplayProfile& displayProfile();

}  // namespace quilbo::config
