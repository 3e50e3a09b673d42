/*
 * Checks when the splash gives way to the title screen and what both screens draw, by running a
 * Session and reading the texts, counts and times in its log. The timing tests rest on three
 * spans: 2000 ms until the splash leaves by itself, 500 ms of cross-fade, then 500 ms for the menu
 * to enter.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ifc/session.hpp"

namespace quilbo::testing {
namespace {

using ::testing::ElementsAre;

// Must match the logged text exactly: another effect or duration would make the counts below 0.
const char* toTitle = "goto mainScreen crossFade 500";

TEST(Splash, LeavesOnceAfterTwoSecondsAndTheMenuFollowsTheFade) {
  Session s;
  ASSERT_NE(s.find("goto splash none 0"), nullptr);
  EXPECT_EQ(s.find("goto splash none 0")->time, 0);
  // Runs far past the end of the menu's entrance at about 3000 ms, so that a second request would
  // show up in the counts.
  s.runner.runFor(10000);

  EXPECT_EQ(s.count(toTitle), 1);
  EXPECT_NEAR(s.find(toTitle)->time, 2000, 1);
  EXPECT_NEAR(s.find("mainScreen.didEnter")->time, 2500, 1);
  // The menu starts entering as the title screen has appeared, not before.
  const auto at = s.indexOf("mainScreen.didEnter");
  EXPECT_EQ(s.log[at + 1].text, "showOverlay mainMenu fromLeft 500");
  EXPECT_EQ(s.count("showOverlay mainMenu fromLeft 500"), 1);
  EXPECT_EQ(s.app.scenes().currentScene(), "mainScreen");
}

TEST(Splash, ALiftedTouchLeavesAtOnceAndTheTimerNeverFires) {
  Session s;
  s.runner.runFor(500);
  s.runner.touch(platform::TouchPhase::began, 300, 512);
  s.runner.step();
  EXPECT_EQ(s.count(toTitle), 0);  // a finger down is not yet a choice
  // The step that delivers the lift first moves the clock one frame of 1000/30 ms. The finger goes
  // down in the frame ending near 533 ms, so the lift is expected near 567 ms.
  const double lifted = s.app.now() + 1000.0 / 30;
  s.runner.touch(platform::TouchPhase::ended, 300, 512);
  s.runner.step();
  ASSERT_EQ(s.count(toTitle), 1);
  EXPECT_NEAR(s.find(toTitle)->time, lifted, 1);
  // Carries the clock past 2000 ms, where the timer would have asked for the title screen a second
  // time.
  s.runner.runFor(5000);
  EXPECT_EQ(s.count(toTitle), 1);
  EXPECT_EQ(s.count("mainMenu.create"), 1);
}

TEST(Splash, ACancelledTouchDoesNothing) {
  Session s;
  s.runner.runFor(500);
  s.runner.touch(platform::TouchPhase::began, 300, 512);
  s.runner.touch(platform::TouchPhase::cancelled, 300, 512);
  s.runner.step();
  s.runner.runFor(1000);
  // About 1533 ms have passed, so the splash is still due to stay. The next 1000 ms cross the 2000
  // ms mark, and the request must come there, neither hastened nor put off by the cancelled touch.
  EXPECT_EQ(s.count(toTitle), 0);
  EXPECT_EQ(s.app.scenes().currentScene(), "splash");
  s.runner.runFor(1000);
  ASSERT_EQ(s.count(toTitle), 1);
  EXPECT_NEAR(s.find(toTitle)->time, 2000, 1);
}

TEST(Splash, TappedTwiceStillGivesOneTitleScreenWithOneMenu) {
  // A tap begun during the cross-fade is held back; two fingers down before it starts both
  // reach the splash, so the second lift asks again for the title screen.
  struct Case {
    const char* name;
    bool secondFingerFirst;
  };
  for (const Case c : {Case{"tap during the fade", false}, Case{"two fingers", true}}) {
    SCOPED_TRACE(c.name);
    Session s;
    s.runner.runFor(300);
    // Queued here and delivered by the frame that tapAt runs, so finger 2 is down before the fade
    // begins.
    if (c.secondFingerFirst) s.runner.touch(platform::TouchPhase::began, 320, 512, 2);
    s.tapAt(300, 512);
    const double left = s.find(toTitle)->time;
    // Three frames are about 100 ms, which puts the second lift or tap well inside the 500 ms
    // fade.
    s.runner.step(3);
    if (c.secondFingerFirst) {
      s.runner.touch(platform::TouchPhase::ended, 320, 512, 2);
      s.runner.step();
    } else {
      s.tapAt(300, 512);
    }
    s.runner.runFor(5000);
    EXPECT_EQ(s.count("mainScreen.create"), 1);
    EXPECT_EQ(s.count("mainScreen.didEnter"), 1);
    EXPECT_NEAR(s.find("mainScreen.didEnter")->time, left + 500, 1);  // the fade is not cut short
    EXPECT_EQ(s.count("mainMenu.create"), 1);
    EXPECT_EQ(s.app.scenes().currentOverlay(), "mainMenu");
  }
}

TEST(TitleScreen, DrawsSkyMeadowAndLogo) {
  Session s;
  s.toTitle();
  auto* scene = s.app.scenes().find("mainScreen");
  ASSERT_NE(scene, nullptr);
  auto& view = scene->view();
  ASSERT_EQ(view.numChildren(), 3u);
  expectSkyAndGround(view, "images/back-main.png");
  auto* logo = platform::as<platform::Image>(&view.child(2));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->file, "images/back-main-logo.png");
  EXPECT_EQ(logo->width, 768);
  EXPECT_EQ(logo->height, 256);
  EXPECT_EQ(logo->x, 300);
  EXPECT_EQ(logo->y, 162);
}

TEST(Splash, ShowsTheIntroPictureOverTheWholeScreen) {
  Session s;
  auto* scene = s.app.scenes().find("splash");
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->view().numChildren(), 1u);
  auto* image = platform::as<platform::Image>(&scene->view().child(0));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->file, "images/intro-logo-screen-1.png");
  EXPECT_EQ(image->width, 768);
  EXPECT_EQ(image->height, 1400);
  EXPECT_EQ(image->x, 300);
  EXPECT_EQ(image->y, 512);
  // Launching makes this one request, with no overlay and no click sound before the player acts.
  EXPECT_THAT(steps(s, 0), ElementsAre("goto splash none 0"));
}

}  // namespace
}  // namespace quilbo::testing
