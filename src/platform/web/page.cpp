#include "platform/web/page.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/web/bridge.hpp"

namespace platform::web {

bool fitCanvas(Renderer& renderer) {
  double size[3] = {0, 0, 1};
  quilboCanvasSize(size);
  // At least one pixel each way, so a collapsed canvas never gives a zero size.
  const double width = std::max(1.0, std::round(size[0]));
  const double height = std::max(1.0, std::round(size[1]));
  if (width == renderer.outputWidth() && height == renderer.outputHeight()) return false;
  quilboSetCanvasSize(static_cast<int>(width), static_cast<int>(height));
  renderer.setOutputSize(width, height);
  return true;
}

DeviceProfile pageProfile(const Renderer& renderer) {
  DeviceProfile profile;
  profile.platform = "web";
  const LetterboxMapping box = renderer.mapping();
  profile.screenWidth = box.width();
  profile.screenHeight = box.height();
  profile.content = box.content;
  double size[3] = {0, 0, 1};
  quilboCanvasSize(size);
  double css[4] = {0, 0, 0, 0};
  quilboSafeInsets(css);
  const double ratio = size[2] > 0 ? size[2] : 1;
  // The canvas fills the page, so an inset reaches in from the canvas's edge; the part of it
  // beyond the visible area is border already.
  const double barX = (renderer.outputWidth() - box.width()) / 2;
  const double barY = (renderer.outputHeight() - box.height()) / 2;
  const auto units = [&](double cssPx, double bar) { return std::max(0.0, (cssPx * ratio - bar) / box.scale); };
  profile.insets = {units(css[0], barY), units(css[1], barX), units(css[2], barY), units(css[3], barX)};
  return profile;
}

Host::Host(Renderer& renderer) : renderer_(renderer), start_(quilboNow()) {}

double Host::realMs() { return quilboNow() - start_; }

void Host::poll(Loop& loop) {
  while (!pending_.empty()) {
    loop.app().queue(std::move(pending_.front()));
    pending_.pop_front();
  }
  if (resized_) {
    resized_ = false;
    if (fitCanvas(renderer_)) loop.repaint();
  }
  if (repaint_) {
    repaint_ = false;
    loop.repaint();
  }
  if (visible_) {
    if (*visible_) {
      loop.resume();
      // A hidden page's canvas may have been dropped and made anew.
      renderer_.forget();
      loop.repaint();
    } else {
      loop.suspend();
    }
    visible_.reset();
  }
}

void Host::present(const DrawList& list) {
  renderer_.paint(list);
  presented_ = true;
}

bool Host::takePresented() { return std::exchange(presented_, false); }

void Host::pointer(TouchPhase phase, int id, double x, double y) {
  // Converted on arrival, with the mapping in force at that moment, so a resize applied later does
  // not move queued points.
  const Point p = renderer_.mapping().toContent(x, y);
  pending_.emplace_back(TouchInput{phase, id, p.x, p.y});
}

void Host::key(const std::string& name, bool down) {
  // The page names keys as the desktop does; anything else would make a recording that cannot replay.
  if (!isKeyName(name)) return;
  pending_.emplace_back(KeyEvent{name, down ? KeyPhase::down : KeyPhase::up});
}

}  // namespace platform::web
