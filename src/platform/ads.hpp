#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/signal.hpp"
#include "platform/timers.hpp"

namespace platform {

enum class AdPhase {
  init,
  loaded,
  displayed,
  playbackBegan,
  closed,
  playbackEnded,
  clicked,
  failed,
  declinedToView,
  validationSucceeded,
  validationExceededQuota,
  validationFailed,
  validationRejected,
};
const char* toString(AdPhase phase);

// What the service reports to its listener.
struct AdEvent {
  AdPhase phase = AdPhase::init;
  std::string type = "interstitial";
  bool isError = false;
  std::string response;  // why it failed; empty otherwise

  // The record the game's listener prints: name "adsRequest", provider "HouseAds", phase,
  // type, isError and, for errors, response. It never holds the SDK key.
  nlohmann::json toJson() const;
};

struct AdSettings {
  std::string sdkKey;  // kept by the service, never printed or recorded
  bool verbose = false;
};

// One line of words on the advert panel, centred across it: its size and its row, in content
// units from the content centre.
struct AdPanelLine {
  std::string text;
  double size = 30;
  double y = 0;
};

// The advert panel's lines, drawn in order. The game gives its own; these name no game.
struct AdPanelTexts {
  std::vector<AdPanelLine> lines{{"Enjoying the game?", 48, -170},
                                 {"Thank you for playing,", 30, -95},
                                 {"see you again soon!", 30, -55},
                                 {"A little note from the developers", 20, 230}};
  std::string tag = "Advert";  // in the corner, on every panel
};

// How the house service answers, for tests and scripted runs.
enum class AdMode {
  automatic,  // loads after loadDelay; the viewer closes the advert viewDelay after it is shown
  manual,     // loads after loadDelay, then stays up until close() or its close button
  failLoad,   // every load fails after loadDelay
  failShow,   // loads, but every show fails
  silent,     // never answers anything
  off,        // no service: init reports an error and every load fails in the next frame
};
const char* toString(AdMode mode);

// A call made to the service or an event it sent, as a trace records it.
struct AdOp {
  std::string op;        // "init", "setAgeRestricted", "load", "show", "close", "event"
  std::string phase;     // for "event"
  std::string type;      // for "load", "show" and "event"
  bool value = false;    // for "setAgeRestricted"
  bool isError = false;  // for "event"
};

// "HouseAds", the advert service that ships: no network, only our own content. An advert is
// a full-screen panel in the stage's system layer, above the game, marked "Advert", with a
// close button that works at once. The panel leads nowhere and nothing on it moves.
// Every event reaches the listener from a timer, in a later frame than the call that caused
// it, failures included. Its timers are the engine's, so they go on while the app pauses the
// game under the panel.
class AdService {
 public:
  using Listener = std::function<void(const AdEvent&)>;
  static constexpr const char* provider = "HouseAds";
  static constexpr double defaultLoadDelayMs = 1000;
  static constexpr double defaultViewDelayMs = 3000;

  // The panel covers a content plane of this size.
  AdService(Stage& stage, Timers& timers, Size content = defaultContentSize);
  ~AdService();
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  // Reports init; an SDK key not of the form (86 letters, digits, '-' or '_') makes it an error
  // and every later request fails.
  void init(Listener listener, AdSettings settings);
  void setAgeRestricted(bool restricted);
  // Only "interstitial" is supported; anything else fails.
  void load(const std::string& type);
  // Shows a loaded advert. Fails when none is loaded or the user was not flagged age-restricted
  // (only then do we know the content must suit children). While one is up, the next waits
  // and opens when it is closed: every loaded advert is shown, never two at once.
  void show(const std::string& type);
  // The viewer closes the advert (a script's "ad close"); nothing happens when none is up.
  void close();
  // For a listener's tests: sends an event of any phase, in a later frame.
  void simulate(AdPhase phase);

  bool shown() const { return panel_.onStage(); }
  bool initialised() const { return initialised_; }
  bool ageRestricted() const { return ageRestricted_; }
  bool verbose() const { return verbose_; }
  int loadedCount() const { return loaded_; }
  int waitingCount() const { return waiting_; }

  void setMode(AdMode mode) { mode_ = mode; }
  AdMode mode() const { return mode_; }
  void setLoadDelay(double ms) { loadDelayMs_ = ms; }
  void setViewDelay(double ms) { viewDelayMs_ = ms; }
  // For the panels opened from now on.
  void setPanelTexts(AdPanelTexts texts) { panelTexts_ = std::move(texts); }
  // Observers see each call and event (traces, tests).
  Connection observe(std::function<void(const AdOp&)> observer) { return observers_.connect(std::move(observer)); }
  // Hears true when the panel comes up and false when it goes (the app pauses the game under it).
  Connection observePanel(std::function<void(bool shown)> observer) {
    return panelObservers_.connect(std::move(observer));
  }

  // The panel's close button, for tests that tap it.
  Bounds closeButtonBounds() const;

 private:
  void record(AdOp op) const;
  void send(AdEvent event, double delayMs);
  void fail(const std::string& type, std::string response, double delayMs);
  void display();
  void openPanel();
  void dismiss();

  Stage& stage_;
  Timers& timers_;
  Size content_;
  Listener listener_;
  std::string sdkKey_;
  bool verbose_ = false;
  bool initialised_ = false;
  bool keyValid_ = false;
  bool ageRestricted_ = false;
  int loaded_ = 0;
  int waiting_ = 0;  // shows asked for while an advert was up
  AdMode mode_ = AdMode::automatic;
  double loadDelayMs_ = defaultLoadDelayMs;
  double viewDelayMs_ = defaultViewDelayMs;
  AdPanelTexts panelTexts_;
  Ref<Group> panel_;
  Ref<DisplayObject> closeButton_;
  TimerHandle viewerTimer_;
  std::vector<TimerHandle> pending_;
  Signal<const AdOp&> observers_;
  Signal<bool> panelObservers_;
};

}  // namespace platform
