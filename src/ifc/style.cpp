#include "ifc/style.hpp"

#include <utility>

#include "config.hpp"
#include "scripts/safeArea.hpp"

namespace quilbo::ifc {

// The rows the sky covered before it grew are one gradient of their own, painted exactly as they
// always were; the rows added above and below carry it on.
void drawSky(platform::Group& view) {
  auto& sky = view.add<platform::Group>();
  for (auto [from, to] : {std::pair{config::backgroundTop, config::skyFrom}, std::pair{config::skyFrom, config::skyTo},
                          std::pair{config::skyTo, config::backgroundBottom}}) {
    auto& band = sky.add<platform::Rect>(config::backgroundWidth, to - from);
    band.x = centreX;
    band.y = (from + to) / 2;
    band.fill = platform::Fill::gradient(config::skyAt(from), config::skyAt(to));
  }
}

void drawGround(platform::Group& view, const std::string& file) {
  const double height = config::backgroundBottom - centreY;
  auto& ground = view.add<platform::Image>(file, config::backgroundWidth, height);
  ground.x = centreX;
  ground.y = centreY + height / 2;
}

double footerY(platform::App& app) { return keepAboveBottom(app, centreY + footerOffset); }

void postClick(platform::App& app) { app.events().post("onSFX", {{"sfx", std::string("click")}}); }

}  // namespace quilbo::ifc
