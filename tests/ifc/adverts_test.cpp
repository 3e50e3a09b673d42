/*
 * Plays the app in a Session whose advert service is scripted by an AdMode, and checks what an
 * advert does to the music, the advert count, the system bars and the countdown. A typical test
 * goes to the title screen, enters play, which makes the request, and then reads the session's
 * log. mark() and indexOf() give positions in that log, so order can be compared and earlier
 * entries left out. Time passes only as the runner steps frames, so checks often step a little
 * further after an event.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "adKey.hpp"
#include "adverts.hpp"
#include "ifc/session.hpp"
#include "scripts/huds.hpp"
#include "shared.hpp"

namespace quilbo::testing {
namespace {

using platform::AdMode;
using platform::AdPhase;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

platform::DeviceProfile android(std::optional<int> apiLevel) {
  platform::DeviceProfile p;
  p.platform = "Android";
  p.apiLevel = apiLevel;
  return p;
}

// From the title screen into a game, until the advert request has been made.
void enterPlay(Session& s) {
  s.play("Medium", "6 Tiles Medium");
  // A failed ASSERT in a helper only returns from the helper: the calling test runs on, with the
  // failure recorded.
  ASSERT_EQ(s.app.scenes().currentScene(), "playGUI");
}

// Does not wait for the advert, so a request with a long load time is still pending when this
// returns.
void leavePlay(Session& s) {
  s.press("Menu");
  s.settle();
}

// The label tells the current state: pressing "Music: Off" turns the music on. Call it on the
// title screen with the music still off.
void musicOn(Session& s) {
  s.openMenu("Options");
  s.press("Music: Off");
  s.press("Back");
  s.settle();
  ASSERT_TRUE(shared(s.app).sTrackEn);
}

// The count is 2 on the title screen and goes up by one on entering play, so the first request
// prints 3. A close sets it to 0 and the next entry prints 1; a failure leaves 3 and the next
// prints 4.
TEST(Adverts, CountsFromThreeAndFromZeroAfterACloseButGoesOnRisingAfterAFailure) {
  struct Case {
    AdMode mode;
    const char* ending;  // the event that ends the first request
    int countAfter;
    const char* nextLine;
  };
  for (const Case& c : {Case{AdMode::automatic, "ad event closed", 0, "Ad COUNT = 1"},
                        Case{AdMode::failLoad, "ad event failed", 3, "Ad COUNT = 4"}}) {
    SCOPED_TRACE(c.ending);
    Session s({.ads = c.mode});
    s.toTitle();
    EXPECT_EQ(shared(s.app).adCount, 2);
    enterPlay(s);
    EXPECT_THAT(s.console(), ::testing::Contains("Ad COUNT = 3"));
    ASSERT_TRUE(s.runner.runUntil([&] { return s.find(c.ending) != nullptr; }));
    // The wait ends on the event's log entry; one more frame gives the listener time to act before
    // the count is read.
    s.runner.step();
    EXPECT_EQ(shared(s.app).adCount, c.countAfter);
    leavePlay(s);
    const auto from = s.mark();
    enterPlay(s);
    EXPECT_THAT(s.console(from), ::testing::Contains(c.nextLine));
  }
}

// The filtered log is matched as a whole, so an extra or missing step fails as well as a wrong
// order. The music must be on, or there would be no pause to place.
TEST(Adverts, ShowAdRunsItsStepsInOrder) {
  Session s({.ads = AdMode::automatic});
  s.toTitle();
  musicOn(s);
  const auto from = s.mark();
  enterPlay(s);
  const auto entered = s.indexOf("playGUI.didEnter", from);
  EXPECT_THAT(s.since(entered, {"console", "audio pause", "ad "}),
              ElementsAre("console ++++++++++++ scene did Enter SHOW AD +++++++++++++", "audio pause 1",
                          "console Ad COUNT = 3", "ad setAgeRestricted true", "ad load interstitial"));
}

// Loads that fail leave no advert to close between the three rounds. The flag must be the entry
// directly before each load, hence the look at i - 1 among the advert entries.
TEST(Adverts, TheUserIsFlaggedAgeRestrictedAtInitialisationAndBeforeEveryLoad) {
  Session s({.ads = AdMode::failLoad});
  s.toTitle();
  for (int i = 0; i < 3; ++i) {
    enterPlay(s);
    leavePlay(s);
  }
  const auto ads = s.since(0, {"ad "});
  ASSERT_GE(ads.size(), 3u);
  EXPECT_THAT(std::vector<std::string>(ads.begin(), ads.begin() + 3),
              ElementsAre("ad init", "ad event init", "ad setAgeRestricted true"));
  int loads = 0;
  for (std::size_t i = 0; i < ads.size(); ++i) {
    if (ads[i] != "ad load interstitial") continue;
    ++loads;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(ads[i - 1], "ad setAgeRestricted true");
  }
  EXPECT_EQ(loads, 3);
}

// The music starts off, so the end of a request must not resume a track that the request never
// paused.
TEST(Adverts, WithTheMusicOffNothingIsPausedOrResumed) {
  for (AdMode mode : {AdMode::automatic, AdMode::failLoad, AdMode::failShow}) {
    SCOPED_TRACE(platform::toString(mode));
    Session s({.ads = mode});
    s.toTitle();
    enterPlay(s);
    s.runner.runFor(6000);
    EXPECT_EQ(s.count("audio pause 1"), 0);
    EXPECT_EQ(s.count("audio resume 1"), 0);
  }
}

TEST(Adverts, WithTheMusicOnItPausesForTheAdvertAndGoesOnAfter) {
  const std::pair<AdMode, const char*> ends[] = {{AdMode::automatic, "ad event closed"},
                                                 {AdMode::failLoad, "ad event failed"},
                                                 {AdMode::failShow, "ad event failed"}};
  for (const auto& [mode, end] : ends) {
    SCOPED_TRACE(platform::toString(mode));
    Session s({.ads = mode});
    s.toTitle();
    musicOn(s);
    const auto from = s.mark();
    enterPlay(s);
    // Before C++20 a lambda may not capture a structured binding by reference, so end is copied
    // into e.
    ASSERT_TRUE(s.runner.runUntil([&, e = end] { return s.find(e, from) != nullptr; }));
    s.runner.step();
    EXPECT_EQ(s.count("audio pause 1", from), 1);
    EXPECT_EQ(s.count("audio resume 1", from), 1);
    EXPECT_LT(s.indexOf(end, from), s.indexOf("audio resume 1", from));
    EXPECT_FALSE(s.app.audio().isPaused(1));
  }
}

// The request pauses the music only if it is on by then; music switched on in the options while the
// request is pending must not play under the advert either.
TEST(Adverts, MusicSwitchedOnWhileTheRequestIsPendingStopsForTheAdvert) {
  // Four seconds of loading leave room to go back and switch the music on before the advert is up.
  // Nothing was paused at the request, so the pause found here has to come from the advert
  // opening.
  Session s({.ads = AdMode::manual, .adLoadMs = 4000});
  s.toTitle();
  enterPlay(s);
  leavePlay(s);
  musicOn(s);
  ASSERT_TRUE(s.app.audio().isActive(1));
  ASSERT_FALSE(s.app.ads().shown());
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown(); }));
  s.runner.step();
  EXPECT_TRUE(s.app.audio().isPaused(1));
  const auto from = s.mark();
  s.app.ads().close();
  ASSERT_TRUE(s.runner.runUntil([&] { return s.find("ad event closed", from) != nullptr; }));
  s.runner.step();
  EXPECT_FALSE(s.app.audio().isPaused(1));
  EXPECT_EQ(s.count("audio resume 1", from), 1);
}

// Two requests made with the music on: the second advert waits for the first and opens as the
// first one's close resumes the music, which must stop again at once.
TEST(Adverts, AnAdvertThatWaitedForAnotherStillOpensOnSilence) {
  // Both requests are made within the eight seconds the first takes to load, so the second advert
  // is ready while the first is shown and has to wait.
  Session s({.ads = AdMode::manual, .adLoadMs = 8000});
  s.toTitle();
  musicOn(s);
  enterPlay(s);
  leavePlay(s);
  enterPlay(s);
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown() && s.app.ads().waitingCount() > 0; }));
  s.app.ads().close();
  s.runner.step(3);
  ASSERT_TRUE(s.app.ads().shown());
  EXPECT_TRUE(s.app.audio().isPaused(1));
}

// What the listener does with each phase, with the music on, on an Android phone.
struct PhaseRow {
  AdPhase phase;
  bool countReset;
  bool restores;  // music resumed and system bars re-applied
};
void PrintTo(const PhaseRow& r, std::ostream* os) { *os << platform::toString(r.phase); }

class ListenerPhase : public ::testing::TestWithParam<PhaseRow> {};

// The phase is simulated, with no request behind it. For closed the count goes from 7 to 0 with
// one resume and one bars call; failed makes the same two calls but leaves 7; displayed does none
// of this.
TEST_P(ListenerPhase, ReactsAsItsPhaseSays) {
  const auto& row = GetParam();
  Session s({.profile = android(30), .ads = AdMode::manual});
  s.toTitle();
  auto& flags = shared(s.app);
  flags.sTrackEn = true;
  flags.adCount = 7;
  const auto from = s.mark();
  s.app.ads().simulate(row.phase);
  s.runner.step(2);
  EXPECT_EQ(flags.adCount, row.countReset ? 0 : 7);
  EXPECT_EQ(s.count("audio resume 1", from), row.restores ? 1 : 0);
  EXPECT_EQ(s.count("system uiMode immersiveSticky", from), row.restores ? 1 : 0);
  const auto banner = s.indexOf("console +++++++++++++ HouseAds Ad Listener +++++++++++++", from);
  ASSERT_LT(banner, s.log.size());
  EXPECT_THAT(s.log[banner + 1].text, HasSubstr("{"));
}

INSTANTIATE_TEST_SUITE_P(
    Phases, ListenerPhase,
    ::testing::Values(PhaseRow{AdPhase::displayed, false, false}, PhaseRow{AdPhase::playbackBegan, false, false},
                      PhaseRow{AdPhase::closed, true, true}, PhaseRow{AdPhase::playbackEnded, true, true},
                      PhaseRow{AdPhase::clicked, false, false}, PhaseRow{AdPhase::failed, false, true},
                      PhaseRow{AdPhase::declinedToView, false, false},
                      PhaseRow{AdPhase::validationSucceeded, false, false},
                      PhaseRow{AdPhase::validationExceededQuota, false, false},
                      PhaseRow{AdPhase::validationFailed, false, false},
                      PhaseRow{AdPhase::validationRejected, false, false}));

// With a dump of n lines, expected holds n + 1 entries, the banner being the first. The entry at
// the event's index + 1 + (n + 1) is therefore the one right after the dump, and the advert may be
// shown only then.
TEST(Adverts, TheListenerPrintsItsBannerThenTheWholeEvent) {
  Session s({.ads = AdMode::manual});
  s.toTitle();
  enterPlay(s);
  ASSERT_TRUE(s.runner.runUntil([&] { return s.find("ad event loaded") != nullptr; }));
  const auto at = s.indexOf("ad event loaded");
  platform::AdEvent loaded;
  loaded.phase = AdPhase::loaded;
  std::vector<std::string> expected = {"+++++++++++++ HouseAds Ad Listener +++++++++++++"};
  std::istringstream dump(platform::prettyPrint(loaded.toJson()));
  for (std::string line; std::getline(dump, line);) expected.push_back(line);
  auto printed = s.console(at);
  printed.resize(std::min(printed.size(), expected.size()));
  EXPECT_EQ(printed, expected);
  EXPECT_EQ(s.log[s.indexOf("ad event loaded") + 1 + expected.size()].text, "ad show interstitial");
}

struct BarsRow {
  platform::DeviceProfile profile;
  std::string mode;  // "" when nothing is to be done to the bars
};

// One bars call comes at the start and one for each of three endings: a tapped close and two
// simulated phases. For android(30) the count is 1, still 1 while the advert is shown, then 2 and
// finally 4.
TEST(Adverts, TheSystemBarsAreReappliedOnCloseEndAndFailure) {
  const BarsRow rows[] = {{android(30), "immersiveSticky"},
                          {android(std::nullopt), "immersiveSticky"},
                          {android(18), "lowProfile"},
                          {platform::DeviceProfile{}, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.profile.platform + " " + std::to_string(row.profile.apiLevel.value_or(-1)));
    Session s({.profile = row.profile, .ads = AdMode::manual});
    s.toTitle();
    const std::string bars = "system uiMode " + row.mode;
    const int atStart = s.count(bars);
    EXPECT_EQ(atStart, row.mode.empty() ? 0 : 1);
    enterPlay(s);
    ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown(); }));
    EXPECT_EQ(s.count(bars), atStart);  // a shown advert changes nothing yet
    const auto b = s.app.ads().closeButtonBounds();
    s.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    s.runner.step(2);
    EXPECT_FALSE(s.app.ads().shown());
    EXPECT_EQ(s.count(bars), row.mode.empty() ? 0 : atStart + 1);
    s.app.ads().simulate(AdPhase::playbackEnded);
    s.app.ads().simulate(AdPhase::failed);
    s.runner.step(2);
    EXPECT_EQ(s.count(bars), row.mode.empty() ? 0 : atStart + 3);
    if (row.mode.empty()) {
      EXPECT_TRUE(s.since(0, {"system uiMode"}).empty());
    }
  }
}

// The load outlasts the way back to the title screen, so the advert opens over mainScreen: leaving
// play does not cancel the request.
TEST(Adverts, AnAdvertLoadedAfterLeavingThePlayScreenIsStillShown) {
  Session s({.ads = AdMode::manual, .adLoadMs = 3000});
  s.toTitle();
  enterPlay(s);
  leavePlay(s);
  ASSERT_EQ(s.count("ad event loaded"), 0);
  ASSERT_TRUE(s.runner.runUntil([&] { return s.find("ad event loaded") != nullptr; }));
  s.runner.step(2);
  EXPECT_EQ(s.count("ad show interstitial"), 1);
  EXPECT_TRUE(s.app.ads().shown());
  EXPECT_EQ(s.app.scenes().currentScene(), "mainScreen");
}

TEST(Adverts, EveryRequestIsMadeAndEveryLoadedAdvertShown) {
  // The second advert loads while the first is still up: it follows it, and no failure
  // brings the music back under a shown advert.
  for (AdMode mode : {AdMode::automatic, AdMode::manual}) {
    SCOPED_TRACE(platform::toString(mode));
    Session s({.ads = mode, .adLoadMs = 8000});
    s.toTitle();
    enterPlay(s);
    leavePlay(s);
    enterPlay(s);  // the first request is still pending
    ASSERT_TRUE(s.runner.runUntil([&] { return s.count("ad event loaded") == 2; }));
    EXPECT_TRUE(s.app.ads().shown());
    // Manual adverts need a tap each; automatic ones close by themselves, so the loop is skipped
    // for them. The bounds are read again each round because the second advert has its own button.
    for (int closes = 0; closes < 2 && mode == AdMode::manual; ++closes) {
      s.runner.step(2);
      const auto b = s.app.ads().closeButtonBounds();
      s.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    s.runner.runFor(8000);
    EXPECT_EQ(s.count("ad load interstitial"), 2);
    EXPECT_EQ(s.count("ad event displayed"), 2);
    EXPECT_EQ(s.count("ad event closed"), 2);
    EXPECT_EQ(s.count("ad event failed"), 0);
    EXPECT_FALSE(s.app.ads().shown());
  }
}

// The key is looked for in the session's log and in the real standard output, there also by thirty
// characters from its middle, so that a shortened print is noticed.
TEST(Adverts, TheKeyIsGivenToTheServiceAndNeverPrinted) {
  const std::string key = QUILBO_AD_SDK_KEY;
  ASSERT_EQ(key.size(), 86u);
  for (AdMode mode : {AdMode::automatic, AdMode::failLoad, AdMode::off}) {
    SCOPED_TRACE(platform::toString(mode));
    ::testing::internal::CaptureStdout();
    std::string out;
    {
      // The inner block ends the session before the capture is read, so what it prints on its way
      // out is checked too.
      Session s({.ads = mode});
      s.app.console().setQuiet(false);
      s.toTitle();
      enterPlay(s);
      s.runner.runFor(6000);
      leavePlay(s);
      EXPECT_EQ(s.app.ads().initialised(), mode != AdMode::off);  // only a valid key initialises it
      EXPECT_GT(s.count("console +++++++++++++ HouseAds Ad Listener +++++++++++++"), 0);
      for (const auto& e : s.log) EXPECT_THAT(e.text, Not(HasSubstr(key)));
    }
    out = ::testing::internal::GetCapturedStdout();
    // Proves that console text reached the capture; on empty output the two checks below would
    // pass without meaning anything.
    EXPECT_THAT(out, HasSubstr("Ad COUNT = 3"));
    EXPECT_THAT(out, Not(HasSubstr(key)));
    EXPECT_THAT(out, Not(HasSubstr(key.substr(20, 30))));
  }
}

TEST(Adverts, TheCloseButtonWorksAtOnce) {
  Session s({.ads = AdMode::manual, .adLoadMs = 100});
  s.toTitle();
  enterPlay(s);
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.ads().shown(); }));
  // The game stands still under it for as long as it takes.
  const int left = huds(s.app).remainingTime;
  s.runner.runFor(20000);
  EXPECT_EQ(huds(s.app).remainingTime, left);
  const auto b = s.app.ads().closeButtonBounds();
  s.tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  s.runner.step(2);
  EXPECT_FALSE(s.app.ads().shown());
  EXPECT_EQ(shared(s.app).adCount, 0);
}

// The child gets the whole countdown to play: the time under the advert does not count, and the
// countdown goes on after it with what it had left.
TEST(Adverts, TheCountdownStandsStillUnderTheAdvert) {
  Session s({.ads = AdMode::automatic});
  s.toTitle();
  s.play("Hard", "6 Tiles Hard");
  const double created = s.find("playGUI.create")->time;
  int pausedFrames = 0;
  ASSERT_TRUE(s.runner.runUntil(
      [&] {
        // A true gamePaused adds 1 each time the condition is tried, which counts the frames spent
        // under the advert.
        pausedFrames += s.app.gamePaused();
        return s.count("showOverlay lost fromTop 500") == 1;
      },
      30 * 30));
  EXPECT_EQ(s.count("ad event closed"), 1) << "an advert came and went";
  EXPECT_FALSE(s.app.ads().shown());
  EXPECT_NEAR(pausedFrames, platform::AdService::defaultViewDelayMs / 1000 * 30, 1);
  // The loss is due 15000 ms after the board was made plus the paused time: 60 paused frames, for
  // example, would move it to created + 17000.
  EXPECT_NEAR(s.app.now(), created + 15000 + pausedFrames * 1000.0 / 30, 1);
}

}  // namespace
}  // namespace quilbo::testing
