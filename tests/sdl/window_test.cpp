#include "platform/sdl/window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/picture.hpp"

namespace {

void pushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

// The real loop on SDL's dummy video driver: a window of 384 by 512 shows 768 by 1024 units.
TEST(Window, RunsTheApplicationFromStartUpUntilTheWindowCloses) {
  auto shot = std::filesystem::temp_directory_path() / ("quilbo-window-" + std::to_string(::getpid()) + ".png");
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.width = 384;
  options.height = 512;
  options.letterbox = {{768, 1300}, platform::LetterboxBorder::plain({18, 18, 22})};
  options.screenshotPath = shot.string();
  options.calendarSeconds = 1234;
  std::vector<std::string> reports;
  options.report = [&](const std::string& m) { reports.push_back(m); };

  platform::Size visible;
  long long calendar = 0;
  std::vector<platform::TouchEvent> touches;
  int frames = 0;
  int lastFrame = 0;
  options.afterFrame = [&](platform::App& app) {
    ++frames;
    lastFrame = app.frameNumber();
    if (frames == 2) {
      pushMouse(SDL_MOUSEBUTTONDOWN, 192, 256);  // the content centre
      pushMouse(SDL_MOUSEBUTTONUP, 100, 50);
    }
    if (touches.size() == 2 || frames == 60) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  };
  platform::Connection moving;
  int code = platform::sdl::runWindow(options, [&](platform::App& app) {
    // Something moves, so every frame is a pass of its own and what one pushes is polled
    // before the next.
    moving = app.frameListeners().add([](double) {});
    visible = app.device().visible();
    calendar = app.backend().calendarSeconds();
    auto& back = app.stage().add<platform::Rect>(768, 1300);
    back.x = 300;
    back.y = 512;
    back.fill = platform::Color{20, 160, 40};
    back.touchHandler = [&](platform::TouchEvent& e) {
      touches.push_back(e);
      return true;
    };
  });
  EXPECT_EQ(code, 0);
  EXPECT_DOUBLE_EQ(visible.width, 768);
  EXPECT_DOUBLE_EQ(visible.height, 1024);
  EXPECT_EQ(calendar, 1234);
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].phase, platform::TouchPhase::began);
  EXPECT_DOUBLE_EQ(touches[0].x, 300);
  EXPECT_DOUBLE_EQ(touches[0].y, 512);
  EXPECT_EQ(touches[1].phase, platform::TouchPhase::ended);
  EXPECT_DOUBLE_EQ(touches[1].x, 200 - 84);
  EXPECT_DOUBLE_EQ(touches[1].y, 100);
  EXPECT_EQ(lastFrame, frames);  // numbered from 1, none skipped

  auto picture = platform::sdl::loadPng(shot.string());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 384);
  EXPECT_EQ(picture->height, 512);
  EXPECT_EQ(picture->at(0, 0), (platform::sdl::Rgba{20, 160, 40, 255}));
  std::filesystem::remove(shot);
}

TEST(Window, PaintsWithoutOpenGLWhereThereIsNoGpuOrOnlyASoftwareOne) {
  struct Case {
    bool renderNode;
    const char* glRenderer;
    bool software;
  };
  const Case cases[] = {
      {false, "", true},
      {true, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {true, "softpipe", true},
      {true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {true, "AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {true, "", false},  // a GPU whose OpenGL says nothing of itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.glRenderer);
    const platform::sdl::RendererChoice choice = platform::sdl::chooseRenderer(c.renderNode, c.glRenderer);
    EXPECT_EQ(choice.software, c.software);
    EXPECT_FALSE(choice.why.empty());
  }
}

// Asked for, the window says once how it paints, on its own channel and not as a problem.
TEST(Window, SaysWhichRendererItChoseWhenAsked) {
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.width = 300;
  options.height = 512;
  options.maxFrames = 2;
  std::vector<std::string> reports;
  std::vector<std::string> told;
  options.report = [&](const std::string& m) { reports.push_back(m); };
  options.verbose = [&](const std::string& m) { told.push_back(m); };
  EXPECT_EQ(platform::sdl::runWindow(options, [](platform::App&) {}), 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].rfind("drawing with ", 0), 0u) << told[0];
  EXPECT_TRUE(reports.empty());
}

TEST(Window, EndsAfterTheFramesAskedFor) {
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.width = 300;
  options.height = 512;
  options.maxFrames = 3;
  options.report = [](const std::string&) {};
  int last = 0;
  options.afterFrame = [&](platform::App& app) { last = app.frameNumber(); };
  EXPECT_EQ(platform::sdl::runWindow(options, {}), 0);
  EXPECT_EQ(last, 3);
}

// These tests' own driver shows nobody anything: asked to, the window refuses it before the game
// starts.
TEST(Window, ARunThatMustBeSeenRefusesADriverThatShowsNothing) {
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.maxFrames = 3;
  options.requireVisibleDriver = true;
  std::vector<std::string> reports;
  options.report = [&](const std::string& message) { reports.push_back(message); };
  bool started = false;
  EXPECT_EQ(platform::sdl::runWindow(options, [&](platform::App&) { started = true; }), platform::sdl::noDisplay);
  EXPECT_FALSE(started);
  ASSERT_EQ(reports.size(), 1U);
  EXPECT_NE(reports[0].find("dummy"), std::string::npos) << reports[0];
}

}  // namespace

namespace {

SDL_Window* theWindow() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

constexpr platform::sdl::Rgba border{18, 18, 22, 255};
constexpr platform::sdl::Rgba background{200, 100, 0, 255};
constexpr platform::sdl::Rgba mark{0, 0, 255, 255};

struct Resized {
  std::optional<platform::sdl::Picture> picture;
  platform::Size visible;
  int markPressed = 0;
  platform::Connection moving;
};

// A window that opens at `first`, takes the size `later` on frame 2 (a resize, full screen, back)
// and is clicked at the pixel `click` on frame 4. The stage: the game's backgrounds and a blue
// mark of 10 units at the left screen edge the start-up measured, halfway down, that counts presses.
Resized runResized(platform::sdl::WindowSize first, platform::sdl::WindowSize later, platform::Point click) {
  auto shot = std::filesystem::temp_directory_path() / ("quilbo-resize-" + std::to_string(::getpid()) + ".png");
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.width = first.width;
  options.height = first.height;
  options.maxFrames = 8;
  options.letterbox = {{768, 1300}, platform::LetterboxBorder::plain({18, 18, 22})};
  options.screenshotPath = shot.string();
  options.report = [](const std::string&) {};
  Resized r;
  options.afterFrame = [&](platform::App& app) {
    if (app.frameNumber() == 2) SDL_SetWindowSize(theWindow(), later.width, later.height);
    if (app.frameNumber() == 4) {
      pushMouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(click.x), static_cast<int>(click.y));
      pushMouse(SDL_MOUSEBUTTONUP, static_cast<int>(click.x), static_cast<int>(click.y));
    }
    r.visible = app.device().visible();
  };
  EXPECT_EQ(platform::sdl::runWindow(options,
                                     [&](platform::App& app) {
                                       // Something moves, so every frame is a pass of its own and
                                       // what one pushes is polled before the next.
                                       r.moving = app.frameListeners().add([](double) {});
                                       auto& back = app.stage().add<platform::Rect>(768, 1300);
                                       back.x = 300;
                                       back.y = 512;
                                       back.fill = platform::Color{200, 100, 0};
                                       auto& m = app.stage().add<platform::Rect>(10, 10);
                                       m.x = app.device().edges().left + 5;
                                       m.y = 512;
                                       m.fill = platform::Color{0, 0, 255};
                                       m.touchHandler = [&](platform::TouchEvent& e) {
                                         if (e.phase == platform::TouchPhase::began) ++r.markPressed;
                                         return true;
                                       };
                                     }),
            0);
  r.picture = platform::sdl::loadPng(shot.string());
  std::filesystem::remove(shot);
  return r;
}

// Whatever size the window takes later, it shows the area start-up measured, whole, letterboxed:
// what lies at a screen edge stays on the screen, and a press on it lands on it.
TEST(Window, KeepsTheVisibleAreaOfStartUpWhateverSizeItTakes) {
  struct Case {
    const char* what;
    platform::sdl::WindowSize first, later;
    platform::Point markAt;   // where the mark is drawn now, in pixels
    platform::Point outside;  // a pixel beyond the visible area: the border
    platform::Point margin;   // a pixel of the visible area outside the content: the background
  };
  const Case cases[] = {
      // Wide at first, then narrower (back from full screen): 600 / 768 pixels per unit.
      {"narrower", {768, 1024}, {600, 1024}, {4, 512}, {300, 50}, {10, 200}},
      // Then wider (full screen): the area is as tall as the window, centred.
      {"wider", {768, 1024}, {1200, 600}, {378, 300}, {370, 300}, {390, 100}},
      // Narrow at first, then wider: the margins beyond the first area stay border.
      {"wider from narrow", {300, 512}, {768, 1024}, {84 + 5, 512}, {10, 500}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Resized r = runResized(c.first, c.later, c.markAt);
    ASSERT_TRUE(r.picture);
    ASSERT_EQ(r.picture->width, c.later.width);
    ASSERT_EQ(r.picture->height, c.later.height);
    EXPECT_EQ(r.picture->at(static_cast<int>(c.markAt.x), static_cast<int>(c.markAt.y)), mark);
    EXPECT_EQ(r.picture->at(static_cast<int>(c.outside.x), static_cast<int>(c.outside.y)), border);
    if (c.margin.x > 0) {
      EXPECT_EQ(r.picture->at(static_cast<int>(c.margin.x), static_cast<int>(c.margin.y)), background);
    }
    EXPECT_EQ(r.markPressed, 1) << "the press lands where the mark is drawn";
  }
}

// Resizing redraws at the new scale at once, while the screen edges stay those of the start.
TEST(Window, ResizingRescalesTheDrawingButKeepsTheEdges) {
  Resized r = runResized({300, 512}, {768, 1024}, {0, 0});
  EXPECT_DOUBLE_EQ(r.visible.width, 600);
  ASSERT_TRUE(r.picture);
  ASSERT_EQ(r.picture->width, 768);
  ASSERT_EQ(r.picture->height, 1024);
  EXPECT_EQ(r.picture->at(84 + 300, 8), background);  // content at one pixel per unit
  EXPECT_EQ(r.picture->at(84 + 2, 512), mark);
}

TEST(Window, TheFirstWindowIsAsTallAsTheUsableAreaAllowsAtTheContentsShape) {
  struct Case {
    platform::sdl::WindowSize usable, frame;
    double aspect;
    platform::sdl::WindowSize size;
  };
  const Case cases[] = {
      {{1366, 728}, {0, 0}, 600.0 / 1024, {427, 728}},     // a laptop, decorations not known
      {{1366, 728}, {2, 37}, 600.0 / 1024, {405, 691}},    // with a title bar
      {{1920, 1040}, {0, 30}, 600.0 / 1024, {592, 1010}},  // a desktop with a panel
      {{500, 1200}, {0, 0}, 600.0 / 1024, {500, 853}},     // a narrow screen: the width bounds it
      {{1366, 728}, {0, 0}, 1179.0 / 2556, {336, 728}},    // a device's shape asked for
      {{100, 100}, {0, 0}, 600.0 / 1024, {150, 256}},      // never below the minimum size
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::sdl::firstWindowSize(c.usable, c.frame, c.aspect), c.size)
        << c.usable.width << "x" << c.usable.height << " less " << c.frame.width << "x" << c.frame.height;
}

TEST(Window, FullScreenAndBackRestoresAMaximisedWindow) {
  struct Case {
    Uint32 windowed;  // the window's flags before F11
    bool maximise;    // whether the second F11 maximises it again
  };
  for (const Case& c : {Case{SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE, false},
                        Case{SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED, true}}) {
    platform::sdl::FullscreenSwitch f11;
    auto into = f11.toggle(c.windowed);
    EXPECT_TRUE(into.fullscreen);
    EXPECT_FALSE(into.maximise);
    auto back = f11.toggle(c.windowed | SDL_WINDOW_FULLSCREEN_DESKTOP);
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(back.maximise, c.maximise) << c.windowed;
    // Once only: a window that started full screen goes back to a plain window.
    EXPECT_FALSE(f11.toggle(SDL_WINDOW_FULLSCREEN_DESKTOP).maximise);
  }
}

}  // namespace
