#include "platform/loop.hpp"

#include <utility>

namespace platform {

Loop::Loop(App& app, Host& host, LoopOptions options)
    : app_(app), host_(host), options_(std::move(options)), schedule_(options_.maxCatchUp) {}

bool Loop::over() const {
  return ended_ || host_.stopRequested() || (options_.endsOnExitRequest && app_.exitRequested());
}

void Loop::run() {
  while (iterate()) host_.sleepUntil(nextDue());
}

bool Loop::iterate() {
  host_.poll(*this);
  if (over()) return false;
  bool ran = false;
  const FrameRange due = schedule_.due(host_.realMs());
  for (int n = due.first; n < due.end(); ++n) {
    if (over()) break;
    app_.frame(n, frameTime(n));
    if (options_.afterFrame) options_.afterFrame(app_);
    if (options_.maxFrames > 0 && n >= options_.maxFrames) ended_ = true;
    ran = true;
  }
  if ((ran || repaint_) && !schedule_.suspended()) show();
  return !over();
}

double Loop::nextDue() {
  // While suspended nothing is due; look again a frame from now for the resume.
  return schedule_.suspended() ? host_.realMs() + frameTime(1) : schedule_.nextDue();
}

void Loop::show() {
  const std::optional<Letterbox> box = host_.output();
  if (!box) return;
  const DrawList list = drawList(app_.stage(), *box);
  const std::uint64_t digest = list.digest();
  if (!repaint_ && digest == shown_) return;
  host_.present(list);
  shown_ = digest;
  repaint_ = false;
}

void Loop::suspend() {
  if (schedule_.suspended()) return;  // hosts say so at every poll
  schedule_.suspend(host_.realMs());
  app_.enterBackground();
}

void Loop::resume() {
  if (!schedule_.suspended()) return;
  schedule_.resume(host_.realMs());
  app_.enterForeground();
}

}  // namespace platform
