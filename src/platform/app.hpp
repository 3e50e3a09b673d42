#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "platform/audio.hpp"
#include "platform/backend.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/events.hpp"
#include "platform/focus.hpp"
#include "platform/frames.hpp"
#include "platform/keys.hpp"
#include "platform/modules.hpp"
#include "platform/random.hpp"
#include "platform/signal.hpp"
#include "platform/system.hpp"
#include "platform/timers.hpp"
#include "platform/touch.hpp"
#include "platform/tweens.hpp"

namespace platform {

class SceneManager;
class AdService;

struct TouchInput {
  TouchPhase phase;
  int id;
  double x;
  double y;
};
using Input = std::variant<TouchInput, KeyEvent>;

// The application context: owns every facility, and runs one loop iteration per frame.
// A test makes a fresh one, so nothing leaks from one test into the next.
class App {
 public:
  App(Backend& backend, DeviceProfile profile);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // One iteration at the given time: input, due timers, the per-frame event (tweens,
  // frame-counted calls, sprites, scene effects, frame listeners), then touches whose screen
  // went or that a modal layer covers are taken (also after each input) and removed objects are
  // destroyed. Drawing is the loop's business, after this returns.
  void frame(int frameNumber, double nowMs);

  // The game stands still, as a phone holds an app that another full-screen view covers: the
  // game's timers, tweens, frame-counted calls, sprites, scene effects and frame listeners wait
  // and go on where they were, their time not counting. Input, the engine's own timers and
  // audio go on. The advert service asks for it while its panel is up. A change takes effect
  // from the next frame, so every frame runs whole for the game or not at all.
  void pauseGame() { pauseWanted_ = true; }
  void resumeGame() { pauseWanted_ = false; }
  bool gamePaused() const { return paused_.has_value(); }
  // The game's time: frames and ms that ran for the game, paused ones left out.
  const Clock& gameClock() const { return gameClock_; }

  // The window went out of sight (minimised, hidden): no frame runs until it comes back, and
  // the game's music channel pauses meanwhile. Only music this paused is resumed.
  void enterBackground();
  void enterForeground();

  // The engine's time of the next frame that may change anything without new input: now() when
  // the next frame may (something moves, input waits), a timer's due time when only timers are
  // left, none when only input can. Frames before it run as empty frames.
  std::optional<double> nextActivity() const;

  // Queued input is delivered in the input phase of the next frame.
  void queue(Input input) { input_.push_back(std::move(input)); }
  // Observers see each input as it is delivered (a recording of the run).
  Connection observeInput(std::function<void(const Input&)> observer) {
    return inputObservers_.connect(std::move(observer));
  }
  // Frees what nothing uses: removed display objects and the backend's unused caches. Called
  // during a frame, removed objects wait for the frame's end (a handler may be running on one).
  void collect();

  double now() const { return clock_.now(); }
  int frameNumber() const { return clock_.frame(); }
  bool exitRequested() const { return system_.exitRequested(); }

  Backend& backend() { return backend_; }
  const Clock& clock() const { return clock_; }
  Console& console() { return console_; }
  Device& device() { return device_; }
  Random& random() { return random_; }
  Stage& stage() { return stage_; }
  Timers& timers() { return timers_; }
  EventBus& events() { return events_; }
  Tweens& tweens() { return tweens_; }
  FrameCalls& frameCalls() { return frameCalls_; }
  FrameListeners& frameListeners() { return frameListeners_; }
  TouchDispatcher& touch() { return touch_; }
  Keys& keys() { return keys_; }
  KeyFocus& keyFocus() { return *focus_; }
  System& system() { return system_; }
  Audio& audio() { return audio_; }
  SceneManager& scenes() { return *scenes_; }
  AdService& ads() { return *ads_; }
  Modules& modules() { return modules_; }

 private:
  void deliver(const Input& input);
  void dispatchTouch(TouchPhase phase, int id, double x, double y);
  void applyPause(int frameNumber, double nowMs);

  struct Paused {
    int frame;  // the first frame the game did not run
    double ms;
  };

  Backend& backend_;
  Clock clock_;
  Clock gameClock_;  // set from clock_ each frame the game runs, less the time it stood still
  bool pauseWanted_ = false;
  std::optional<Paused> paused_;
  int pausedFrames_ = 0;
  double pausedMs_ = 0;
  bool musicHeldInBackground_ = false;
  // Early, so it outlives every handler, timer and tween that may hold a Connection to it.
  EventBus events_{clock_};
  Console console_;
  Device device_;
  Random random_;
  Stage stage_;
  Timers timers_{clock_, gameClock_};
  Tweens tweens_{gameClock_};
  FrameCalls frameCalls_{gameClock_};
  FrameListeners frameListeners_;
  TouchDispatcher touch_{stage_};
  Keys keys_;
  System system_{stage_};
  Audio audio_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<AdService> ads_;
  std::unique_ptr<KeyFocus> focus_;
  Connection adPanel_;
  Connection touchTakenAway_;
  std::deque<Input> input_;
  Signal<const Input&> inputObservers_;
  bool inFrame_ = false;
  // Declared last: game modules go first, while every facility they use still exists.
  Modules modules_;
};

}  // namespace platform
