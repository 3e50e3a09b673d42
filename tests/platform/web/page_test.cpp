#include "platform/web/page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "fake_page.hpp"
#include "platform/audio.hpp"
#include "platform/clock.hpp"
#include "platform/web/audio.hpp"

namespace {

// Backgrounds of 768 by 1400 units, as the game's.
const platform::LetterboxSettings settings{{768, 1400}, platform::LetterboxBorder::plain({18, 18, 22})};

class WebPage : public ::testing::Test {
 protected:
  // Runs before the members of a derived fixture are built, so WebHost's backend starts on a clean
  // page.
  WebPage() { fakePage() = FakePage{}; }
};

// The screen is the visible area in device pixels; an inset counts from that area's edge, so the
// part of it over the border is dropped.
TEST_F(WebPage, TheProfileIsTheVisibleAreaWithItsInsetsInContentUnits) {
  struct Case {
    const char* what;
    double cssWidth, cssHeight, ratio;
    double insets[4];
    double screenWidth, screenHeight;
    double top, left, bottom, right;
  };
  const std::vector<Case> cases = {
      {"content-shaped, no insets", 300, 512, 2, {0, 0, 0, 0}, 600, 1024, 0, 0, 0, 0},
      {"9:21 with a notch, all of it shown", 300, 700, 2, {40, 0, 10, 0}, 600, 1400, 80, 0, 20, 0},
      {"taller, the notch partly over the border", 300, 750, 2, {40, 0, 10, 0}, 600, 1400, 30, 0, 0, 0},
      {"a 20:9 phone, all of it shown", 412, 915, 2.625, {0, 0, 0, 0}, 1082, 2402, 0, 0, 0, 0},
      {"a wide tablet with side insets", 500, 512, 2, {0, 70, 0, 10}, 768, 1024, 0, 24, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fakePage().cssWidth = c.cssWidth;
    fakePage().cssHeight = c.cssHeight;
    fakePage().ratio = c.ratio;
    for (int i = 0; i < 4; ++i) fakePage().insets[i] = c.insets[i];
    platform::web::Renderer renderer(settings);
    EXPECT_TRUE(platform::web::fitCanvas(renderer));
    EXPECT_FALSE(platform::web::fitCanvas(renderer)) << "the same size again is no change";
    const platform::DeviceProfile p = platform::web::pageProfile(renderer);
    EXPECT_EQ(p.platform, "web");
    EXPECT_DOUBLE_EQ(p.screenWidth, c.screenWidth);
    EXPECT_DOUBLE_EQ(p.screenHeight, c.screenHeight);
    EXPECT_DOUBLE_EQ(p.insets.top, c.top);
    EXPECT_DOUBLE_EQ(p.insets.left, c.left);
    EXPECT_DOUBLE_EQ(p.insets.bottom, c.bottom);
    EXPECT_DOUBLE_EQ(p.insets.right, c.right);
  }
}

TEST_F(WebPage, TextIsMeasuredAtTheNearestWholePixelSizeAndScaled) {
  platform::web::CanvasTextMeasurer measurer;
  const platform::TextMetrics m = measurer.measure("f.ttf", 10.4, "abcd");
  // 20 wide and 12 high at 10 pixels, then scaled to 10.4.
  EXPECT_DOUBLE_EQ(m.width, 20 * 1.04);
  EXPECT_DOUBLE_EQ(m.height, 12 * 1.04);
  // Size 0 must give 0, not the NaN that a scale of 0 / 0 would bring.
  EXPECT_DOUBLE_EQ(measurer.measure("f.ttf", 0, "abcd").width, 0);
}

// The game's channel timing comes from the WAV lengths the site lists, whatever plays.
TEST_F(WebPage, SoundsLoadWithTheLengthsTheSiteListsAndAnUnknownOneIsNone) {
  platform::web::WebAudio audio;
  EXPECT_EQ(audio.load(3, "known.wav", true), 1234.5);
  EXPECT_EQ(audio.load(4, "unknown.wav", false), std::nullopt);
  // There is no "load 4" line: a sound without a length is reported and never handed to the page.
  EXPECT_EQ(fakePage().calls, (std::vector<std::string>{
                                  "load 3 known.wav stream",
                                  "console 1 cannot load sound unknown.wav: the site has no such sound",
                              }));
}

// The page streams the channel the game names for its music, and no other; a channel that does not
// exist names none.
TEST_F(WebPage, TheGamesMusicChannelReachesThePage) {
  platform::web::WebAudio device;
  platform::Clock clock;
  platform::Audio audio(clock, device);
  for (int channel : {1, 32, 33, 0, -1}) audio.setMusicChannel(channel);
  EXPECT_EQ(fakePage().calls, (std::vector<std::string>{"music channel 1", "music channel 32", "music channel 0",
                                                        "music channel 0", "music channel 0"}));
  EXPECT_EQ(audio.musicChannel(), 0);
}

// A page of twice the content's size in device pixels, with the loop on it and the input it
// delivers written down.
class WebHost : public WebPage {
 protected:
  // Sizes the page and fits the canvas to 1200 by 2048 device pixels. The result is there only so
  // that a member initializer can call this.
  static bool fit(platform::web::Backend& backend) {
    fakePage().cssWidth = 600;
    fakePage().cssHeight = 1024;
    fakePage().ratio = 2;
    platform::web::fitCanvas(backend.renderer());
    backend.renderer().keepVisibleArea();
    return true;
  }
  platform::web::Backend backend{settings, 0};
  // Has to stand between backend and app: the profile app is built with is read from the renderer,
  // which must be fitted by then.
  bool fitted = fit(backend);
  platform::App app{backend, platform::web::pageProfile(backend.renderer())};
  platform::web::Host host{backend.renderer()};
  platform::Loop loop{app, host};
  std::vector<platform::Input> delivered;
  // Declared after delivered, which the callback writes to, so it is destroyed first.
  platform::Connection watching = app.observeInput([this](const platform::Input& in) { delivered.push_back(in); });
};

TEST_F(WebHost, InputIsDeliveredAtTheNextFrameInContentUnits) {
  // The position is in canvas pixels, two to a unit here, so 600,1024 arrives as 300,512.
  host.pointer(platform::TouchPhase::began, 7, 600, 1024);
  host.key("back", true);
  host.key("Left Shift", true);  // not a name a recording could replay
  host.key("", true);
  host.key("up", false);
  loop.iterate();
  EXPECT_TRUE(delivered.empty()) << "no frame was due yet";
  // A frame lasts about 33.3 ms, so 40 makes exactly one due.
  fakePage().now = 40;
  loop.iterate();
  ASSERT_EQ(delivered.size(), 3u);
  const auto& touch = std::get<platform::TouchInput>(delivered[0]);
  EXPECT_EQ(touch.id, 7);
  EXPECT_DOUBLE_EQ(touch.x, 300);
  EXPECT_DOUBLE_EQ(touch.y, 512);
  const auto& back = std::get<platform::KeyEvent>(delivered[1]);
  EXPECT_EQ(back.keyName, "back");
  EXPECT_EQ(back.phase, platform::KeyPhase::down);
  const auto& up = std::get<platform::KeyEvent>(delivered[2]);
  EXPECT_EQ(up.keyName, "up");
  EXPECT_EQ(up.phase, platform::KeyPhase::up);
}

TEST_F(WebHost, PaintsOnlyWhatChangedOrWhenTheCanvasWasResized) {
  auto painted = [&] {
    fakePage().calls.clear();
    loop.iterate();
    bool begun = false;
    for (const std::string& call : fakePage().calls) begun = begun || call.rfind("begin", 0) == 0;
    return begun && host.takePresented();
  };
  EXPECT_TRUE(painted()) << "the first picture";
  fakePage().now = 40;
  EXPECT_FALSE(painted()) << "the same picture";
  fakePage().cssWidth = 700;
  host.resized();
  EXPECT_TRUE(painted());
  // A picture that came in is painted where it waited; with none waiting, nothing is.
  host.repaint();
  EXPECT_FALSE(painted()) << "no picture was waiting";
}

TEST_F(WebHost, AHiddenPageDropsItsTimeInsteadOfCatchingUp) {
  host.visible(false);
  loop.iterate();
  fakePage().now = 10000;
  loop.iterate();
  EXPECT_EQ(app.frameNumber(), 0);
  host.visible(true);
  // The first pass after the page is shown again adds no frame for the ten seconds hidden;
  // counting goes on from 10000, and 40 ms more gives one frame.
  loop.iterate();
  EXPECT_EQ(app.frameNumber(), 0);
  fakePage().now = 10040;
  loop.iterate();
  EXPECT_EQ(app.frameNumber(), 1) << "the next frame, not the 300 missed";
}

}  // namespace
