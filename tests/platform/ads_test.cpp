/*
 * Drives the advert service on a clock stepped by hand and checks which events reach the listener,
 * in which frame, and what the panel on the stage does meanwhile. The fixture's step sets the
 * clock and fires the timers due; events arrive in hear, which notes them and, unless told not to,
 * answers at once by flagging the user or calling show. Loading before init, or showing without
 * the flag or without a loaded advert, is answered with a failure. Time runs at 30 frames a
 * second, so the 1000 ms load delay is 30 steps and the 3000 ms view is 90.
 */
#include "platform/ads.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/device.hpp"
#include "platform/touch.hpp"

namespace platform {
namespace {

// 86 characters: 14 in the opening words, 10 digits, 26 small and 26 capital letters, 2 signs and
// 8 more digits. A key of the wrong form makes init fail, so a change here has to keep the form.
const std::string key = "HouseAds-Test_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_01234567";

// An event with the fixture's frame at the moment it was heard, which is what the timing tests
// compare.
struct Got {
  int frame;
  AdEvent event;
};

// A service on its own loop, and a listener that does what the game's does:
// flag the user on init, show as soon as an advert has loaded.
class Ads : public ::testing::Test {
 protected:
  std::vector<Got> got;
  std::vector<AdOp> ops;
  int frame = 0;
  // Tests that turn this off have to flag the user and call show themselves.
  bool reactLikeTheGame = true;
  // The order of these members matters: timers read the clock, and the service holds the stage and
  // the timers, so each is built after what it uses and destroyed before it.
  Clock clock;
  Stage stage;
  Timers timers{clock};
  TouchDispatcher touch{stage};
  AdService ads{stage, timers};
  Connection observing = ads.observe([this](const AdOp& op) { ops.push_back(op); });

  void init(const std::string& sdkKey = key) {
    ads.init([this](const AdEvent& e) { hear(e); }, {sdkKey, false});
  }
  void hear(const AdEvent& e) {
    // Noted before reacting, because the reaction calls back into the service from inside the
    // event.
    got.push_back({frame, e});
    if (!reactLikeTheGame) return;
    if (e.phase == AdPhase::init) ads.setAgeRestricted(true);
    if (e.phase == AdPhase::loaded) ads.show("interstitial");
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++frame;
      // The clock moves first, since timers are judged against it; fired the other way round, each
      // would come a frame late.
      clock.set(frame, frameTime(frame));
      timers.fireDue();
    }
  }
  // Flattens what was heard to one word an event, so that a whole history can be compared in one
  // line.
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const Got& g : got) out.push_back(std::string(toString(g.event.phase)) + (g.event.isError ? "!" : ""));
    return out;
  }
  // Both halves fall in the same instant and at the same point, so the finger never leaves what it
  // pressed.
  void tap(double x, double y) {
    touch.dispatch(TouchPhase::began, 1, x, y, clock.now());
    touch.dispatch(TouchPhase::ended, 1, x, y, clock.now());
  }
};

using Phases = std::vector<std::string>;

struct ModeCase {
  AdMode mode;
  Phases phases;  // "!" marks an error
  bool panelLeftUp;
};

class AdModes : public Ads, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(AdModes, EachModeAnswersItsWay) {
  const ModeCase c = GetParam();
  // Set before init because the mode decides how init itself is answered: off makes it an error,
  // silent leaves it unanswered.
  ads.setMode(c.mode);
  init();
  step(10);
  // Flagged by hand as well, since in silent mode no init event comes to make the listener do it.
  ads.setAgeRestricted(true);
  ads.load("interstitial");
  // 10 seconds, well past the 1000 ms load and the 3000 ms view, so an advert still up afterwards
  // is one that nothing closes.
  step(300);
  EXPECT_EQ(phases(), c.phases);
  EXPECT_EQ(ads.shown(), c.panelLeftUp);
  for (const Got& g : got) {
    // Holds in both directions: an error has to carry a response, and an event that is no error
    // must not.
    EXPECT_EQ(g.event.isError, !g.event.response.empty()) << toString(g.event.phase);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AdModes,
    ::testing::Values(ModeCase{AdMode::automatic, {"init", "loaded", "displayed", "closed"}, false},
                      ModeCase{AdMode::manual, {"init", "loaded", "displayed"}, true},
                      ModeCase{AdMode::failLoad, {"init", "failed!"}, false},
                      ModeCase{AdMode::failShow, {"init", "loaded", "failed!"}, false},
                      ModeCase{AdMode::silent, {}, false}, ModeCase{AdMode::off, {"init!", "failed!"}, false}));

TEST_F(Ads, EventsComeInLaterFramesAfterTheirDelays) {
  init();
  EXPECT_TRUE(got.empty());
  timers.fireDue();  // this frame's timers: still not
  EXPECT_TRUE(got.empty());
  step();
  ASSERT_EQ(phases(), Phases{"init"});
  EXPECT_EQ(got[0].frame, 1);

  step(9);  // frame 10, 333.3 ms
  ads.load("interstitial");
  step(300);
  ASSERT_EQ(phases(), (Phases{"init", "loaded", "displayed", "closed"}));
  EXPECT_EQ(got[1].frame, 40);       // 1000 ms after the load
  EXPECT_EQ(got[2].frame, 41);       // the frame after the show
  EXPECT_EQ(got[3].frame, 40 + 91);  // the viewer closes it 3000 ms after it was shown, reported next frame
}

TEST_F(Ads, AFailureNeverComesInsideTheCall) {
  ads.setMode(AdMode::off);
  init();
  ads.load("interstitial");
  ads.show("interstitial");
  EXPECT_TRUE(got.empty());
  step();
  // Each of the three calls gets its own failure, and they arrive in the order of the calls.
  EXPECT_EQ(phases(), (Phases{"init!", "failed!", "failed!"}));
}

TEST_F(Ads, DelaysCanBeSet) {
  ads.setMode(AdMode::automatic);
  ads.setLoadDelay(0);
  ads.setViewDelay(100);
  init();
  step();
  // Called in frame 1 with no delay, and still heard only in frame 2: a delay of zero does not
  // bring the event into the call.
  ads.load("interstitial");
  step();
  EXPECT_EQ(got.back().frame, 2);
  EXPECT_EQ(got.back().event.phase, AdPhase::loaded);
  // The advert is shown in frame 2 and 100 ms are 3 frames, so it closes in frame 5 and is
  // reported in frame 6; five steps reach frame 7.
  step(5);
  EXPECT_EQ(phases().back(), "closed");
}

TEST_F(Ads, NothingIsShownUnlessTheUserWasFlaggedAgeRestricted) {
  reactLikeTheGame = false;
  init();
  step();
  ads.load("interstitial");
  // Just enough: loaded in frame 31, which is 30 frames after the call in frame 1.
  step(30);
  ads.show("interstitial");
  step();
  ASSERT_EQ(phases(), (Phases{"init", "loaded", "failed!"}));
  EXPECT_FALSE(ads.shown());
  EXPECT_EQ(ads.loadedCount(), 1);  // still there for a request that may show it

  // Saying outright that the user is not restricted is refused just as saying nothing is.
  ads.setAgeRestricted(false);
  ads.show("interstitial");
  step();
  EXPECT_FALSE(ads.shown());
  ads.setAgeRestricted(true);
  ads.show("interstitial");
  // The panel is up as soon as show returns; only the event waits for the next frame.
  EXPECT_TRUE(ads.shown());
}

TEST_F(Ads, RefusedRequests) {
  reactLikeTheGame = false;
  ads.load("interstitial");  // before init
  init();
  step();
  ads.setAgeRestricted(true);
  ads.show("interstitial");  // nothing loaded
  ads.load("banner");
  // Longer than the load delay, so an advert wrongly loaded for one of these requests would have
  // time to appear in the list.
  step(40);
  EXPECT_EQ(phases(), (Phases{"failed!", "init", "failed!", "failed!"}));
  EXPECT_FALSE(ads.shown());
}

TEST_F(Ads, AnAdvertLoadedWhileOneIsUpFollowsItOnceItIsClosed) {
  // Two play screens entered in quick succession: both adverts are shown, one after the other.
  ads.setMode(AdMode::manual);
  init();
  step();
  ads.load("interstitial");
  ads.load("interstitial");
  step(40);
  EXPECT_EQ(phases(), (Phases{"init", "loaded", "loaded", "displayed"}));
  EXPECT_TRUE(ads.shown());
  // The listener called show for both adverts, but the second one found the panel taken and waits,
  // so there is one "displayed" so far.
  EXPECT_EQ(ads.waitingCount(), 1);
  ads.close();
  EXPECT_TRUE(ads.shown());  // the next one is up at once: the game never shows in between
  step(2);
  EXPECT_EQ(phases(), (Phases{"init", "loaded", "loaded", "displayed", "closed", "displayed"}));
  // Asked for only now, so that the bounds belong to the second advert's panel.
  const auto b = ads.closeButtonBounds();
  tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  step(2);
  EXPECT_FALSE(ads.shown());
  EXPECT_EQ(ads.waitingCount(), 0);
  EXPECT_EQ(phases().back(), "closed");
}

TEST_F(Ads, TheCloseButtonClosesAtOnceAndNothingElseOnThePanelDoesAnything) {
  ads.setMode(AdMode::manual);
  int beneath = 0;
  // Far larger than the content plane, so that a touch let through by the panel lands on it and is
  // counted.
  Rect& game = stage.add<Rect>(10000, 10000);
  game.touchHandler = [&beneath](TouchEvent&) {
    ++beneath;
    return true;
  };
  init();
  step();
  ads.load("interstitial");
  // 30 frames until the advert is loaded and shown, and one more for "displayed", so no event is
  // still on its way when the count is taken below.
  step(31);
  ASSERT_TRUE(ads.shown());

  // Above the game, marked as an advert, modal.
  Group& layer = stage.systemLayer();
  ASSERT_EQ(layer.numChildren(), 2u);  // the panel, and the alert's layer above it
  auto& panel = static_cast<Group&>(layer.child(0));
  EXPECT_TRUE(panel.modal);
  bool marked = false;
  for (const auto& child : panel.children()) {
    if (auto* text = as<Text>(child.get()); text && text->text == "Advert") marked = true;
  }
  EXPECT_TRUE(marked);

  // A big button, top right, inside the content area.
  Bounds b = ads.closeButtonBounds();
  EXPECT_GE(b.width(), 80);
  EXPECT_GE(b.height(), 80);
  EXPECT_GE(b.yMin, 0);
  EXPECT_LE(b.xMax, defaultContentSize.width);
  EXPECT_GT(b.xMin, defaultContentSize.width / 2);
  EXPECT_LT(b.yMax, defaultContentSize.height / 4);

  // Touches elsewhere do nothing and move nothing; they never reach the game.
  std::vector<std::pair<double, double>> where;
  // Positions before the touches, compared child by child afterwards to show that the panel cannot
  // be dragged.
  for (const auto& child : panel.children()) where.emplace_back(child->x, child->y);
  const std::size_t eventsBefore = got.size();
  for (auto [x, y] : {std::pair{300.0, 512.0}, {300.0, 600.0}, {10.0, 1000.0}, {-40.0, -30.0}}) tap(x, y);
  // A press that starts on the button and slides off it is not a tap.
  touch.dispatch(TouchPhase::began, 1, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, clock.now());
  touch.dispatch(TouchPhase::ended, 1, 300, 512, clock.now());
  step(5);
  EXPECT_TRUE(ads.shown());
  EXPECT_EQ(got.size(), eventsBefore);
  EXPECT_EQ(beneath, 0);
  for (std::size_t i = 0; i < panel.numChildren(); ++i) {
    EXPECT_EQ(panel.child(i).x, where[i].first);
    EXPECT_EQ(panel.child(i).y, where[i].second);
  }

  tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  EXPECT_FALSE(ads.shown());
  EXPECT_EQ(layer.numChildren(), 1u);   // the alert's layer alone
  EXPECT_EQ(got.size(), eventsBefore);  // reported next frame
  step();
  EXPECT_EQ(phases().back(), "closed");
  tap(300, 512);
  // The press and the lift each count once, so the game hears touches again as soon as the panel
  // is gone.
  EXPECT_EQ(beneath, 2);
}

// The panel draws the lines it is given, in order, where they are asked for on the content plane
// it is given: as many lines as there are, centred on that plane.
TEST_F(Ads, ThePanelDrawsTheLinesItIsGivenOnItsContentPlane) {
  struct Line {
    std::string text;
    double size;
    double x;
    double y;
    bool operator==(const Line&) const = default;
  };
  // The offsets count from the middle of the plane and are not clamped to it: on 800 by 500 the
  // middle is 400, 250, so "Three" at 300 is expected at y 550, below the plane's edge.
  for (const Size content : {defaultContentSize, Size{800, 500}}) {
    SCOPED_TRACE(content.width);
    Stage panelStage;
    AdService service(panelStage, timers, content);
    service.setMode(AdMode::manual);
    service.setPanelTexts({.lines = {{"One", 40, -100}, {"Two", 24, 50}, {"Three", 18, 300}}});
    // A listener of its own, because the fixture's hear would flag and show on the fixture's
    // service instead of this one.
    service.init(
        [&service](const AdEvent& e) {
          if (e.phase == AdPhase::init) service.setAgeRestricted(true);
          if (e.phase == AdPhase::loaded) service.show("interstitial");
        },
        {key, false});
    step();
    service.load("interstitial");
    step(31);
    ASSERT_TRUE(service.shown());
    std::vector<Line> drawn;
    auto& panel = static_cast<Group&>(panelStage.systemLayer().child(0));
    // Picked by name, so other texts on the panel, such as the mark that it is an advert, stay out
    // of the comparison.
    for (const auto& child : panel.children())
      if (auto* text = as<Text>(child.get()); text && text->name == "advertText")
        drawn.push_back({text->text, text->size, text->x, text->y});
    const double x = content.width / 2;
    const double y = content.height / 2;
    EXPECT_EQ(drawn, (std::vector<Line>{{"One", 40, x, y - 100}, {"Two", 24, x, y + 50}, {"Three", 18, x, y + 300}}));
    // The close button stays in the top right corner of that plane.
    const Bounds b = service.closeButtonBounds();
    EXPECT_LE(b.xMax, content.width);
    EXPECT_GT(b.xMin, content.width / 2);
    service.close();
  }
}

TEST_F(Ads, ClosingByHandStopsTheViewerTimer) {
  init();
  step();
  ads.load("interstitial");
  step(31);
  ASSERT_TRUE(ads.shown());
  ads.close();
  ads.close();
  // About 6.7 seconds, past the end of the 3000 ms view: a viewer timer left running, or the
  // second close, would add another "closed".
  step(200);
  EXPECT_EQ(phases(), (Phases{"init", "loaded", "displayed", "closed"}));
}

TEST_F(Ads, TheEventRecord) {
  AdEvent ok;
  ok.phase = AdPhase::loaded;
  // Compared as a whole object, so a record without an error must have no "response" entry at all.
  EXPECT_EQ(ok.toJson(), (nlohmann::json{{"name", "adsRequest"},
                                         {"provider", "HouseAds"},
                                         {"phase", "loaded"},
                                         {"type", "interstitial"},
                                         {"isError", false}}));
  AdEvent bad;
  bad.phase = AdPhase::failed;
  bad.isError = true;
  bad.response = "no advert could be loaded";
  EXPECT_EQ(bad.toJson()["response"], "no advert could be loaded");
  EXPECT_EQ(bad.toJson()["isError"], true);
}

TEST_F(Ads, EveryPhaseCanReachTheListener) {
  reactLikeTheGame = false;
  const Phases all = {"init",
                      "loaded",
                      "displayed",
                      "playbackBegan",
                      "closed",
                      "playbackEnded",
                      "clicked",
                      "failed!",
                      "declinedToView",
                      "validationSucceeded",
                      "validationExceededQuota",
                      "validationFailed",
                      "validationRejected"};
  init();
  step();
  // Drops the init event of the setup, which would otherwise stand in front of the simulated ones.
  got.clear();
  // Walks the enum by number up to validationRejected, so a phase added behind that one is not
  // covered until this bound is moved.
  for (int p = 0; p <= static_cast<int>(AdPhase::validationRejected); ++p) ads.simulate(static_cast<AdPhase>(p));
  EXPECT_TRUE(got.empty());
  step();
  EXPECT_EQ(phases(), all);
}

TEST_F(Ads, TheKeyAppearsInNoRecord) {
  init();
  step();
  ads.load("interstitial");
  // A refused type, there to get an error response into the text that is searched.
  ads.load("banner");
  step(300);
  ads.setMode(AdMode::failShow);
  ads.load("interstitial");
  step(40);
  // A key of the wrong form fails init, and is not echoed either.
  const std::string badKey = "secret-but-too-short";
  init(badKey);
  ads.load("interstitial");
  step(40);

  std::string everything;
  for (const Got& g : got) everything += g.event.toJson().dump() + g.event.response;
  for (const AdOp& op : ops) everything += op.op + op.phase + op.type;
  // A std::function and not a plain lambda, because it has to call itself for the children of a
  // group.
  std::function<void(const DisplayObject&)> texts = [&](const DisplayObject& d) {
    if (auto* t = as<Text>(&d)) everything += t->text;
    if (auto* g = as<Group>(&d))
      for (const auto& c : g->children()) texts(*c);
  };
  ads.setMode(AdMode::manual);
  init();
  step();
  ads.load("interstitial");
  step(31);
  ASSERT_TRUE(ads.shown());
  texts(stage);
  EXPECT_FALSE(everything.empty());
  EXPECT_EQ(everything.find(key), std::string::npos);
  // A 30-character piece from the middle of the key, so that an echo of it with the ends cut off
  // is found too.
  EXPECT_EQ(everything.find(key.substr(20, 30)), std::string::npos);
  EXPECT_EQ(everything.find(badKey), std::string::npos);
  const Phases heard = phases();
  // Shows that the bad key really took the failing path, without which its absence would mean
  // nothing.
  EXPECT_NE(std::find(heard.begin(), heard.end(), "init!"), heard.end());
}

TEST_F(Ads, ATraceSeesCallsAndEvents) {
  init();
  step();
  ads.load("interstitial");
  step(31);
  std::vector<std::string> trace;
  // Calls have no phase and events do, so one list shows both: "show" stands right after "event
  // loaded" because the listener calls it from inside that event.
  for (const AdOp& op : ops) trace.push_back(op.op + (op.phase.empty() ? "" : " " + op.phase));
  EXPECT_EQ(trace, (std::vector<std::string>{"init", "event init", "setAgeRestricted", "load", "event loaded", "show",
                                             "event displayed"}));
  EXPECT_TRUE(ops[2].value);
}

TEST_F(Ads, AServiceGoingAwayLeavesNoTimerBehind) {
  {
    // Destroyed at the end of the block with the answers to init and load still pending; both
    // would fall due within the 100 frames that follow.
    AdService own(stage, timers);
    own.init([](const AdEvent&) { FAIL() << "heard after it was gone"; }, {key, false});
    own.load("interstitial");
  }
  step(100);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace platform
