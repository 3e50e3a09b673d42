#include "platform/sdl/window.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>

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
  options.letterbox = {{768, 1300}, {18, 18, 22}};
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
  int code = platform::sdl::runWindow(options, [&](platform::App& app) {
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

}  // namespace

namespace {

SDL_Window* theWindow() {
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  return nullptr;
}

// Resizing redraws at the new scale at once, while the screen edges stay those of the start.
TEST(Window, ResizingRescalesTheDrawingButKeepsTheEdges) {
  auto shot = std::filesystem::temp_directory_path() / ("quilbo-resize-" + std::to_string(::getpid()) + ".png");
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.width = 300;
  options.height = 512;
  options.maxFrames = 8;
  options.letterbox = {{768, 1300}, {18, 18, 22}};
  options.screenshotPath = shot.string();
  options.report = [](const std::string&) {};
  platform::Size visible;
  options.afterFrame = [&](platform::App& app) {
    if (app.frameNumber() == 2) SDL_SetWindowSize(theWindow(), 768, 1024);
    visible = app.device().visible();
  };
  ASSERT_EQ(platform::sdl::runWindow(options,
                                     [](platform::App& app) {
                                       auto& back = app.stage().add<platform::Rect>(768, 1300);
                                       back.x = 300;
                                       back.y = 512;
                                       back.fill = platform::Color{200, 100, 0};
                                       auto& mark = app.stage().add<platform::Rect>(10, 10);
                                       mark.x = 5;
                                       mark.y = 5;
                                       mark.fill = platform::Color{0, 0, 255};
                                     }),
            0);
  EXPECT_DOUBLE_EQ(visible.width, 600);
  auto picture = platform::sdl::loadPng(shot.string());
  ASSERT_TRUE(picture);
  ASSERT_EQ(picture->width, 768);
  ASSERT_EQ(picture->height, 1024);
  EXPECT_EQ(picture->at(10, 500), (platform::sdl::Rgba{200, 100, 0, 255}));  // the margin, filled
  EXPECT_EQ(picture->at(84 + 8, 8), (platform::sdl::Rgba{0, 0, 255, 255}));  // content at one pixel per unit
  std::filesystem::remove(shot);
}

}  // namespace
