#include "platform/app.hpp"

#include "platform/ads.hpp"
#include "platform/scenes.hpp"

namespace platform {

App::App(Backend& backend, DeviceProfile profile)
    : backend_(backend), device_(std::move(profile)), audio_(clock_, backend.audioDevice()) {
  stage_.setTextMeasurer(&backend.textMeasurer());
  scenes_ = std::make_unique<SceneManager>(stage_, clock_, device_.edges());
  ads_ = std::make_unique<AdService>(stage_, timers_);
}

App::~App() = default;

void App::frame(int frameNumber, double nowMs) {
  clock_.set(frameNumber, nowMs);
  inFrame_ = true;

  // Input queued by a handler runs next frame, so take only what is here now.
  std::deque<Input> input;
  input.swap(input_);
  for (const Input& in : input) deliver(in);

  timers_.fireDue();

  tweens_.step();
  frameCalls_.step();
  stage_.advanceSprites(nowMs);
  scenes_->step();
  frameListeners_.deliver(nowMs);
  // A modal layer that came up this frame takes the touches held still beneath it.
  touch_.takeCovered(nowMs);

  stage_.collectRemoved();
  inFrame_ = false;
}

void App::deliver(const Input& input) {
  inputObservers_.emit(input);
  if (const auto* touch = std::get_if<TouchInput>(&input)) {
    scenes_->beginTouch(touch->id);
    touch_.dispatch(touch->phase, touch->id, touch->x, touch->y, clock_.now());
    scenes_->endTouch();
    return;
  }
  const auto& key = std::get<KeyEvent>(input);
  if (key.keyName == "back" && system_.alertShown()) {
    // The system's dialog takes the back key: it closes the alert and reaches no listener.
    if (key.phase == KeyPhase::down) system_.closeAlert();
    return;
  }
  const bool handled = keys_.deliver(key);
  if (!handled && key.keyName == "back" && key.phase == KeyPhase::down) system_.requestExit();
}

void App::collect() {
  if (!inFrame_) stage_.collectRemoved();
  backend_.collect(stage_);
}

}  // namespace platform
