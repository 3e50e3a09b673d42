#include "ifc/style.hpp"

#include "config.hpp"
#include "scripts/gameEvents.hpp"
#include "scripts/safeArea.hpp"

namespace quilbo::ifc {

// One gradient over the whole height, its colours carried on past the rows it covered before it
// grew, so the screen shows the same sky.
void drawSky(platform::Group& view) {
  auto& sky = view.add<platform::Rect>(config::backgroundWidth, config::backgroundHeight);
  sky.x = centreX;
  sky.y = centreY;
  sky.fill = platform::Fill::gradient(config::skyAt(config::backgroundTop), config::skyAt(config::backgroundBottom));
}

void drawGround(platform::Group& view, const std::string& file) {
  const double height = config::backgroundBottom - centreY;
  auto& ground = view.add<platform::Image>(file, config::backgroundWidth, height);
  ground.x = centreX;
  ground.y = centreY + height / 2;
}

double footerY(platform::App& app) { return keepAboveBottom(app, centreY + footerOffset); }

void postClick(platform::App& app) { postEvent(app, SfxEvent{Sfx::click}); }

}  // namespace quilbo::ifc
