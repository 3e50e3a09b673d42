/*
 * Holds the drawing, placement and click sound that the screens share, so that they look and sound
 * alike.
 */
#include "ifc/style.hpp"

#include "scripts/safeArea.hpp"

namespace quilbo::ifc {

void drawSky(platform::Group& view) {
  auto& sky = view.add<platform::Rect>(768, 1300);
  sky.x = centreX;
  sky.y = centreY;
  sky.fill = platform::Fill::gradient({162, 218, 233}, {81, 176, 209});
}

void drawGround(platform::Group& view, const std::string& file) {
  auto& ground = view.add<platform::Image>(file, 768, 650);
  ground.x = centreX;
  // Half of the height of 650 is added because x and y place the picture's centre.
  ground.y = centreY + 325;
}

double footerY(platform::App& app) { return keepAboveBottom(app, centreY + footerOffset); }

void postClick(platform::App& app) { app.events().post("onSFX", {{"sfx", std::string("click")}}); }

}  // namespace quilbo::ifc
