#include "platform/loop.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace platform {

namespace {
// Even with nothing due the loop looks again now and then, so the frames it owes stay few.
constexpr double longestSleepMs = 60000;
}  // namespace

Loop::Loop(App& app, Host& host, LoopOptions options)
    : app_(app), host_(host), options_(std::move(options)), schedule_(options_.maxCatchUp) {}

bool Loop::over() const {
  return ended_ || host_.stopRequested() || (options_.endsOnExitRequest && app_.exitRequested());
}

void Loop::run() {
  while (iterate()) host_.sleepUntil(wakeAt());
}

void Loop::runFrame(int n) {
  app_.frame(n, frameTime(n));
  if (options_.afterFrame) options_.afterFrame(app_);
  if (options_.maxFrames > 0 && n >= options_.maxFrames) ended_ = true;
}

bool Loop::runQuietFrames() {
  if (!quietThrough_) return false;
  const FrameRange due = schedule_.dueThrough(host_.realMs(), *quietThrough_);
  bool ran = false;
  for (int n = due.first; n < due.end() && !over(); ++n) {
    runFrame(n);
    ran = true;
  }
  return ran;
}

bool Loop::iterate() {
  // Frames that fell due while nothing could happen run before the input that woke us joins in.
  bool ran = runQuietFrames();
  host_.poll(*this);
  if (over()) return false;
  const FrameRange due = schedule_.due(host_.realMs());
  for (int n = due.first; n < due.end(); ++n) {
    if (over()) break;
    runFrame(n);
    ran = true;
  }
  if ((ran || repaint_) && !schedule_.suspended()) show();
  noteQuiet();
  return !over();
}

void Loop::noteQuiet() {
  quietThrough_.reset();
  if (!options_.sleepsWhenQuiet || schedule_.suspended() || over()) return;
  const std::optional<double> next = app_.nextActivity();
  int last = INT_MAX - 1;
  if (next) {
    // The first frame whose time reaches it is the one that acts.
    auto acting = static_cast<int>(std::ceil((*next - timeTolerance) * framesPerSecond / 1000.0));
    while (acting > 0 && frameTime(acting - 1) >= *next - timeTolerance) --acting;
    while (frameTime(acting) < *next - timeTolerance) ++acting;
    last = acting - 1;
  }
  if (options_.maxFrames > 0) last = std::min(last, options_.maxFrames);
  if (last >= schedule_.next()) quietThrough_ = last;
}

double Loop::nextDue() {
  // While suspended nothing is due; look again a frame from now for the resume.
  return schedule_.suspended() ? host_.realMs() + frameTime(1) : schedule_.nextDue();
}

double Loop::wakeAt() {
  if (!quietThrough_) return nextDue();
  const double limit = host_.realMs() + longestSleepMs;
  if (*quietThrough_ >= INT_MAX - 1) return limit;
  return std::min(limit, schedule_.dueAt(*quietThrough_ + 1));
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
