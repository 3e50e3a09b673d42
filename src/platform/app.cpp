#include "platform/app.hpp"

#include "platform/ads.hpp"
#include "platform/scenes.hpp"

namespace platform {

App::App(Backend& backend, DeviceProfile profile)
    : backend_(backend), device_(std::move(profile)), audio_(clock_, backend.audioDevice()) {
  stage_.setTextMeasurer(&backend.textMeasurer());
  scenes_ = std::make_unique<SceneManager>(stage_, gameClock_, device_.edges());
  ads_ = std::make_unique<AdService>(stage_, timers_, device_.content());
  focus_ = std::make_unique<KeyFocus>(stage_, touch_, *scenes_, device_);
  adPanel_ = ads_->observePanel([this](bool shown) { shown ? pauseGame() : resumeGame(); });
  touch_.setScreen([this] { return scenes_ ? scenes_->screen() : 0; });
  touchTakenAway_ = touch_.observeTakenAway([this](int id) { scenes_->forgetTouch(id); });
}

App::~App() = default;

void App::frame(int frameNumber, double nowMs) {
  clock_.set(frameNumber, nowMs);
  applyPause(frameNumber, nowMs);
  const bool gameRuns = !gamePaused();
  if (gameRuns) gameClock_.set(frameNumber - pausedFrames_, nowMs - pausedMs_);
  inFrame_ = true;

  // Input queued by a handler runs next frame, so take only what is here now.
  std::deque<Input> input;
  input.swap(input_);
  for (const Input& in : input) {
    deliver(in);
    // A layer an input brought up may go again with the next one (the back key twice): the
    // touches it covered are taken now.
    touch_.takeStale(nowMs);
  }

  timers_.fireDue(!gameRuns);

  if (gameRuns) {
    tweens_.step();
    frameCalls_.step();
    stage_.advanceSprites(gameClock_.now());
    scenes_->step();
    frameListeners_.deliver(gameClock_.now());
  }
  // A screen that went or a modal layer that came up this frame takes the touches held still.
  touch_.takeStale(nowMs);
  focus_->update();

  stage_.collectRemoved();
  inFrame_ = false;
}

std::optional<double> App::nextActivity() const {
  const bool pauseChanges = pauseWanted_ != paused_.has_value();
  if (!input_.empty() || pauseChanges) return now();
  if (!gamePaused()) {
    const bool moving = tweens_.runningCount() > 0 || frameCalls_.pendingCount() > 0 || stage_.spritesPlaying() ||
                        scenes_->transitioning() || !frameListeners_.empty();
    if (moving) return now();
  }
  return timers_.nextDue(gamePaused());
}

void App::applyPause(int frameNumber, double nowMs) {
  if (pauseWanted_ && !paused_) paused_ = Paused{frameNumber, nowMs};
  if (!pauseWanted_ && paused_) {
    pausedFrames_ += frameNumber - paused_->frame;
    pausedMs_ += nowMs - paused_->ms;
    paused_.reset();
  }
}

void App::enterBackground() {
  const int musicChannel = audio_.musicChannel();
  if (musicChannel == 0 || !audio_.isActive(musicChannel) || audio_.isPaused(musicChannel)) return;
  audio_.pause(musicChannel);
  musicHeldInBackground_ = true;
}

void App::enterForeground() {
  if (!musicHeldInBackground_) return;
  musicHeldInBackground_ = false;
  if (audio_.isPaused(audio_.musicChannel())) audio_.resume(audio_.musicChannel());
}

void App::deliver(const Input& input) {
  inputObservers_.emit(input);
  if (const auto* touch = std::get_if<TouchInput>(&input)) {
    focus_->touched();
    dispatchTouch(touch->phase, touch->id, touch->x, touch->y);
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
  // The ring is a way of touching, not the system's own action: a listener that claims every
  // key still lets the keyboard play.
  if (auto tap = focus_->key(key)) dispatchTouch(tap->phase, keyboardTouchId, tap->x, tap->y);
}

void App::dispatchTouch(TouchPhase phase, int id, double x, double y) {
  scenes_->beginTouch(id);
  touch_.dispatch(phase, id, x, y, clock_.now());
  scenes_->endTouch();
}

void App::collect() {
  if (!inFrame_) stage_.collectRemoved();
  backend_.collect(stage_);
}

}  // namespace platform
