#pragma once

#include <deque>
#include <functional>
#include <memory>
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
  // frame-counted calls, sprites, scene effects, frame listeners), then touches held beneath a
  // modal layer are taken and removed objects are destroyed. Drawing is the loop's business,
  // after this returns.
  void frame(int frameNumber, double nowMs);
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
  System& system() { return system_; }
  Audio& audio() { return audio_; }
  SceneManager& scenes() { return *scenes_; }
  AdService& ads() { return *ads_; }
  Modules& modules() { return modules_; }

 private:
  void deliver(const Input& input);

  Backend& backend_;
  Clock clock_;
  // Early, so it outlives every handler, timer and tween that may hold a Connection to it.
  EventBus events_{clock_};
  Console console_;
  Device device_;
  Random random_;
  Stage stage_;
  Timers timers_{clock_};
  Tweens tweens_{clock_};
  FrameCalls frameCalls_{clock_};
  FrameListeners frameListeners_;
  TouchDispatcher touch_{stage_};
  Keys keys_;
  System system_{stage_};
  Audio audio_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<AdService> ads_;
  std::deque<Input> input_;
  Signal<const Input&> inputObservers_;
  bool inFrame_ = false;
  // Declared last: game modules go first, while every facility they use still exists.
  Modules modules_;
};

}  // namespace platform
