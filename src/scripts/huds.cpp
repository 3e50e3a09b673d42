#include "scripts/huds.hpp"

#include <algorithm>
#include <string>

#include "config.hpp"
#include "scripts/gameEvents.hpp"
#include "scripts/safeArea.hpp"
#include "shared.hpp"
#include "text.hpp"

namespace quilbo {

Huds::Huds(platform::App& app) : app_(app), safeVisibleHeight_(safeAreaHeight(app)) {}

// 32 below the top of the content area, raised by half the insets; but never into the top inset
// (a notch, a status bar): then 32 below it, as the texts stand below the top of a plain screen.
double Huds::textY() const {
  const double raised = shared(app_).edges.top + 32 + (safeVisibleHeight_ - config::contentHeight) / 2;
  return std::max(raised, safeArea(app_).top + 32);
}

void Huds::create(LayerGroup& layers, int duration) {
  destroy();  // a countdown still ticking would run on beside the new one
  layers_ = &layers;
  const auto& s = shared(app_);
  const auto safe = safeArea(app_);
  auto make = [&](platform::TextAlign align, double x) -> platform::Text& {
    auto& t = layers.overlay->add<platform::Text>("", s.gameFont2, textSize);
    t.color = {0, 0, 0};
    t.alpha = 1;
    t.align = align;
    // The two share the top line: each keeps to its own half.
    t.maxWidth = (safe.right - safe.left) / 2 - 30;
    t.x = x;
    t.y = textY();
    return t;
  };
  currentScore = 0;
  matchesText = &make(platform::TextAlign::right, safe.right - 20);
  onScore_ = listenFor<ScoreEvent>(app_, [this](const ScoreEvent&) {
    ++currentScore;
    show();
  });
  remainingTime = duration;
  timeLeftText = &make(platform::TextAlign::left, safe.left + 20);
  show();
  lastTimer = app_.timers().performWithDelay(tickMs, [this] { tick(); });
}

void Huds::show() {
  // TRANSLATORS: the pairs found so far on the board.
  if (matchesText) matchesText->text = trn(app_, "Matches: {0}", "Matches: {0}", currentScore);
  // TRANSLATORS: the seconds left on the countdown (up to 360).
  if (timeLeftText) timeLeftText->text = trn(app_, "Time Left: {0}", "Time Left: {0}", remainingTime);
}

void Huds::tick() {
  --remainingTime;
  show();
  // A countdown that did not start from a positive whole number still ends rather than running on.
  if (remainingTime <= 0) {
    postEvent(app_, GameOverEvent{});
    return;
  }
  lastTimer = app_.timers().performWithDelay(tickMs, [this] { tick(); });
}

void Huds::destroy(bool stopOnly) {
  lastTimer.cancel();
  if (stopOnly) return;
  onScore_.disconnect();
  if (matchesText) matchesText->removeSelf();
  if (timeLeftText) timeLeftText->removeSelf();
  matchesText = {};
  timeLeftText = {};
  layers_ = {};
}

Huds& huds(platform::App& app) {
  if (auto* h = app.modules().find<Huds>()) return *h;
  return app.modules().emplace<Huds>(app);
}

}  // namespace quilbo
