#pragma once

#include <string>

#include "config.hpp"
#include "platform/app.hpp"

namespace quilbo::ifc {

inline constexpr double centreX = config::contentWidth / 2;
inline constexpr double centreY = config::contentHeight / 2;
// "Options" and "Back" stand this far below the content centre.
inline constexpr double footerOffset = 420;
inline constexpr double effectMs = 500;
// The centre of "Options" and "Back": footerOffset below the content centre, raised where a
// gesture bar or a home indicator would cover it.
double footerY(platform::App& app);

// Centre of entry `index` (from 0) of a list of `count` buttons: the offset counts 80 a
// button while they stand 70 apart, so the list sits a little above the centre.
inline double listY(int index, int count) { return centreY - count * 80.0 / 2 + index * 70.0; }

// The sky behind the title and play screens, 768 by 1400, wider and taller than the content area.
void drawSky(platform::Group& view);
// A picture as wide as the sky from the content centre down to the sky's bottom edge.
void drawGround(platform::Group& view, const std::string& file);

void postClick(platform::App& app);

}  // namespace quilbo::ifc
