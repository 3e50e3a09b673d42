/*
 * Plays an advert service on the app's own stage: requests change a few counters, and answers come
 * back later as events. A load leads, after a delay, to a loaded event that raises the count of
 * adverts in hand; a show spends one, then opens the panel or joins the queue behind the one that
 * is up. Closing takes the panel down and opens the next in the queue. Answers to the listener all
 * go through one timer-driven sender, while observers hear requests at once. The key and age flag
 * must be set before a show can succeed.
 */
#include "platform/ads.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/device.hpp"

namespace platform {

// The switch has no default, so a compiler that checks switches can point out a phase added
// without a name; the last return is met only by a value outside the enum.
const char* toString(AdPhase phase) {
  switch (phase) {
    case AdPhase::init:
      return "init";
    case AdPhase::loaded:
      return "loaded";
    case AdPhase::displayed:
      return "displayed";
    case AdPhase::playbackBegan:
      return "playbackBegan";
    case AdPhase::closed:
      return "closed";
    case AdPhase::playbackEnded:
      return "playbackEnded";
    case AdPhase::clicked:
      return "clicked";
    case AdPhase::failed:
      return "failed";
    case AdPhase::declinedToView:
      return "declinedToView";
    case AdPhase::validationSucceeded:
      return "validationSucceeded";
    case AdPhase::validationExceededQuota:
      return "validationExceededQuota";
    case AdPhase::validationFailed:
      return "validationFailed";
    case AdPhase::validationRejected:
      return "validationRejected";
  }
  return "failed";
}

const char* toString(AdMode mode) {
  switch (mode) {
    case AdMode::automatic:
      return "auto";
    case AdMode::manual:
      return "manual";
    case AdMode::failLoad:
      return "failLoad";
    case AdMode::failShow:
      return "failShow";
    case AdMode::silent:
      return "silent";
    case AdMode::off:
      return "off";
  }
  return "auto";
}

nlohmann::json AdEvent::toJson() const {
  // A plain nlohmann::json object sorts its keys, so a dump runs isError, name, phase, provider,
  // response, type, whatever the order here.
  nlohmann::json j = {
      {"name", "adsRequest"}, {"provider", AdService::provider}, {"phase", toString(phase)}, {"type", type},
      {"isError", isError},
  };
  if (isError) j["response"] = response;
  return j;
}

namespace {

constexpr const char* interstitial = "interstitial";
// Less than any frame: an event sent with no delay arrives in the very next frame,
// whichever phase of the loop asked for it.
constexpr double nextFrameMs = 1;
constexpr std::size_t sdkKeyLength = 86;

bool validKey(const std::string& key) {
  // isalnum is undefined for a negative char, so a byte above 127 has to be cast to unsigned char
  // first.
  return key.size() == sdkKeyLength && std::all_of(key.begin(), key.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
         });
}

// The panel: bright, so it is never taken for a screen of the game; plain shapes and the words it is given.
constexpr double closeSize = 96;  // well over a small fingertip
constexpr double closeMargin = 20;
constexpr double tagMargin = 8;    // around the tag's word
constexpr double cardMargin = 24;  // inside the card's frame
const Color backdrop{46, 30, 84};
const Color card{255, 247, 228};
const Color ink{46, 30, 84};
const Color tag{255, 196, 0};
const Color tileColours[] = {{235, 87, 87}, {111, 207, 151}, {86, 160, 255}, {255, 196, 0}};

bool swallow(TouchEvent&) { return true; }

}  // namespace

AdService::AdService(Stage& stage, Timers& timers, Size content) : stage_(stage), timers_(timers), content_(content) {}

// The panel belongs to the stage, and its close button's handler holds this service, so the panel
// has to leave with it.
AdService::~AdService() {
  if (Group* panel = panel_.get()) panel->removeSelf();
}

void AdService::record(AdOp op) const { observers_.emit(op); }

void AdService::send(AdEvent event, double delayMs) {
  // Forget the handles of timers that have fired.
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [](const TimerHandle& h) { return !h.pending(); }),
                 pending_.end());
  pending_.push_back(timers_.performWithDelay(
      std::max(delayMs, nextFrameMs),
      [this, event] {
        // Counted when the event arrives, not when load() is called, and before the listener runs,
        // so a listener may call show() straight from its loaded event.
        if (event.phase == AdPhase::loaded) ++loaded_;
        // Recorded ahead of the listener, so a trace shows the event before any calls the listener
        // makes in answer to it.
        record({"event", toString(event.phase), event.type, false, event.isError});
        if (listener_) listener_(event);
      },
      1, TimerOwner::engine));
}

void AdService::fail(const std::string& type, std::string response, double delayMs) {
  AdEvent event;
  event.phase = AdPhase::failed;
  event.type = type;
  event.isError = true;
  event.response = std::move(response);
  send(std::move(event), delayMs);
}

void AdService::init(Listener listener, AdSettings settings) {
  record({"init", "", "", false, false});
  listener_ = std::move(listener);
  sdkKey_ = std::move(settings.sdkKey);
  verbose_ = settings.verbose;
  keyValid_ = validKey(sdkKey_);
  // Worked out once, from the mode at this moment: a later setMode() does not change it, so the
  // mode has to be chosen before init().
  initialised_ = mode_ != AdMode::off && keyValid_;
  if (mode_ == AdMode::silent) return;

  AdEvent event;
  event.phase = AdPhase::init;
  if (mode_ == AdMode::off) {
    event.isError = true;
    event.response = "no advert service";
  } else if (!keyValid_) {
    event.isError = true;
    event.response = "the SDK key is not valid";
  }
  send(std::move(event), 0);
}

void AdService::setAgeRestricted(bool restricted) {
  record({"setAgeRestricted", "", "", restricted, false});
  ageRestricted_ = restricted;
}

void AdService::load(const std::string& type) {
  record({"load", "", type, false, false});
  if (mode_ == AdMode::silent) return;
  if (mode_ == AdMode::off) return fail(type, "no advert service", 0);
  if (!initialised_) return fail(type, "the service is not initialised", 0);
  if (type != interstitial) return fail(type, "only interstitial adverts are offered", 0);
  // The earlier refusals arrive in the next frame; this one takes the full load delay, as a
  // successful load would.
  if (mode_ == AdMode::failLoad) return fail(type, "no advert could be loaded", loadDelayMs_);
  AdEvent event;
  event.phase = AdPhase::loaded;
  event.type = type;
  send(std::move(event), loadDelayMs_);
}

void AdService::show(const std::string& type) {
  record({"show", "", type, false, false});
  if (mode_ == AdMode::silent) return;
  if (mode_ == AdMode::off) return fail(type, "no advert service", 0);
  if (!initialised_) return fail(type, "the service is not initialised", 0);
  if (type != interstitial) return fail(type, "only interstitial adverts are offered", 0);
  if (!ageRestricted_) return fail(type, "the user is not flagged as age-restricted", 0);
  if (loaded_ == 0) return fail(type, "no advert is loaded", 0);
  // The advert is spent before the outcome is known, so a show that fails in failShow mode still
  // uses one up. The refusals above leave the count alone.
  --loaded_;
  if (mode_ == AdMode::failShow) return fail(type, "the advert could not be displayed", 0);
  // Every loaded advert is shown, one at a time: this one follows the one that is up.
  if (shown()) {
    // With two adverts loaded and two shows in a row, the first takes the count from 2 to 1 and
    // opens; the second takes it to 0 and waits here until close() opens it without another check.
    ++waiting_;
    return;
  }
  display();
}

void AdService::display() {
  openPanel();
  AdEvent event;
  event.phase = AdPhase::displayed;
  send(std::move(event), 0);
  // In the other modes no timer is set, and the panel stays until close() or its button.
  if (mode_ == AdMode::automatic)
    viewerTimer_ = timers_.performWithDelay(
        viewDelayMs_, [this] { close(); }, 1, TimerOwner::engine);
}

void AdService::close() {
  record({"close", "", "", false, false});
  if (!shown()) return;
  // The old panel goes before the next opens, because openPanel() overwrites the handles to it.
  // Observers therefore hear false, then true, between two queued adverts.
  dismiss();
  AdEvent event;
  event.phase = AdPhase::closed;
  send(std::move(event), 0);
  if (waiting_ > 0) {
    --waiting_;
    display();
  }
}

// Goes through the same sender as real events, in any mode, so a simulated loaded phase also adds
// an advert that show() can spend.
void AdService::simulate(AdPhase phase) {
  AdEvent event;
  event.phase = phase;
  event.isError = phase == AdPhase::failed;
  if (event.isError) event.response = "simulated failure";
  send(std::move(event), 0);
}

void AdService::dismiss() {
  // Without this, an advert closed by hand after 1000 ms would leave its 3000 ms timer running,
  // and the next one, opened at once, would be closed after only 2000 ms.
  viewerTimer_.cancel();
  if (Group* panel = panel_.get()) panel->removeSelf();
  panel_ = {};
  closeButton_ = {};
  panelObservers_.emit(false);
}

Bounds AdService::closeButtonBounds() const {
  DisplayObject* button = closeButton_.get();
  return button ? button->contentBounds() : Bounds{};
}

void AdService::openPanel() {
  Group& panel = stage_.systemLayer().add<Group>();
  panel.name = "advert";
  panel.modal = true;
  panel_ = Ref<Group>(&panel);
  const double centreX = content_.width / 2;
  const double centreY = content_.height / 2;

  // Covers the whole screen, margins included; a touch on it does nothing at all.
  Rect& back = panel.add<Rect>(10000, 10000);
  back.name = "advertBackdrop";
  back.x = centreX;
  back.y = centreY;
  back.fill = backdrop;
  back.touchHandler = swallow;

  Rect& sheet = panel.add<Rect>(480, 560);
  sheet.name = "advertCard";
  sheet.x = centreX;
  // The card reaches from 260 above the content centre to 300 below it, which holds the default
  // lines at -170 to 230.
  sheet.y = centreY + 20;
  sheet.fill = card;
  sheet.stroke = tag;
  sheet.strokeWidth = 6;
  sheet.touchHandler = swallow;

  Rect& label = panel.add<Rect>(140, 44);
  label.name = "advertTag";
  label.x = closeMargin + 70;
  label.y = closeMargin + 22;
  label.fill = tag;
  Text& labelText = panel.add<Text>(panelTexts_.tag, systemFont, 26);
  labelText.name = "advertLabel";
  labelText.x = label.x;
  labelText.y = label.y;
  labelText.color = ink;
  labelText.maxWidth = label.width - 2 * tagMargin;
  labelText.maxHeight = label.height;

  for (const AdPanelLine& line : panelTexts_.lines) {
    Text& text = panel.add<Text>(line.text, systemFont, line.size);
    text.name = "advertText";
    text.x = centreX;
    text.y = centreY + line.y;
    text.color = ink;
    text.maxWidth = sheet.width - 2 * cardMargin;
  }

  // Four face-down tiles in bright colours: a board bigger than the last one.
  for (int i = 0; i < 4; ++i) {
    Rect& tile = panel.add<Rect>(80, 80);
    tile.name = "advertTile";
    // Offsets are -150, -50, 50 and 150: tiles 80 wide with gaps of 20, centred as a row.
    tile.x = centreX + (i - 1.5) * 100;
    tile.y = centreY + 80;
    tile.fill = tileColours[i];
    tile.stroke = Color{255, 255, 255};
    tile.strokeWidth = 4;
  }

  Rect& close = panel.add<Rect>(closeSize, closeSize);
  close.name = "advertClose";
  // Positions are centres: at a content width of 640 this gives 572, so the right edge sits at
  // 620, one margin from the side.
  close.x = content_.width - closeMargin - closeSize / 2;
  close.y = closeMargin + closeSize / 2;
  close.fill = Color{255, 255, 255};
  close.stroke = ink;
  close.strokeWidth = 4;
  close.focusable = true;
  Ref<Rect> self(&close);
  // A tap closes it: the touch begins and ends on the button. No delay before it works.
  close.touchHandler = [this, self](TouchEvent& event) {
    if (event.phase == TouchPhase::ended && self) {
      Bounds b = self->contentBounds();
      // Both ends are tested, so a finger that slides onto the button or off it closes nothing.
      // The local named close hides the method, hence this->. The call removes the button itself,
      // so nothing of it is read afterwards.
      if (b.contains(event.x, event.y) && b.contains(event.xStart, event.yStart)) this->close();
    }
    return true;
  };
  closeButton_ = Ref<DisplayObject>(&close);
  Text& cross = panel.add<Text>("X", systemFont, 52);
  cross.name = "advertCloseLabel";
  cross.x = close.x;
  cross.y = close.y;
  cross.color = ink;
  // Sent last, once the panel is complete and its handles are set, so an observer can already ask
  // for the close button's bounds.
  panelObservers_.emit(true);
}

}  // namespace platform
