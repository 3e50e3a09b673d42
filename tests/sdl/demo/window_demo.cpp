// Opens the real window with a small stage: a background reaching into the margins, an image,
// a button with its label, embossed text and a square that slides. For looking at the window
// (under a desktop or Xvfb); `--frames N --screenshot out.png` ends it with a picture, `--still`
// leaves the square where it is (for measuring the idle loop).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/sdl/window.hpp"

int main(int argc, char** argv) {
  platform::sdl::WindowOptions options;
  options.assetDir = QUILBO_ASSET_DIR;
  options.title = "sdl_window_demo";
  options.letterbox = {{768, 1300},
                       platform::LetterboxBorder::plain({18, 18, 22})};  // the background below is that large
  bool still = false;  // nothing moves: the loop should draw once and then idle
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool more = i + 1 < argc;
    if (arg == "--frames" && more) {
      options.maxFrames = std::atoi(argv[++i]);
    } else if (arg == "--screenshot" && more) {
      options.screenshotPath = argv[++i];
    } else if (arg == "--size" && i + 2 < argc) {
      options.width = std::atoi(argv[++i]);
      options.height = std::atoi(argv[++i]);
    } else if (arg == "--fullscreen") {
      options.fullscreen = true;
    } else if (arg == "--still") {
      still = true;
    } else {
      std::cerr << "usage: sdl_window_demo [--frames N] [--screenshot out.png] [--size W H] [--fullscreen] [--still]\n";
      return 2;
    }
  }
  platform::Rect* slider = nullptr;
  options.afterFrame = [&](platform::App& app) {
    if (slider) slider->x = 300 + 200 * std::sin(app.now() / 500);
  };
  return platform::sdl::runWindow(options, [&](platform::App& app) {
    using platform::Color;
    auto& stage = app.stage();
    auto& back = stage.add<platform::Rect>(768, 1300);
    back.x = 300;
    back.y = 512;
    back.fill = platform::Fill::gradient(Color{120, 200, 255}, Color{30, 90, 40});
    auto& image = stage.add<platform::Image>("images/tile-back-2.png", 180, 180);
    image.x = 300;
    image.y = 300;
    auto& button = stage.add<platform::Rect>(250, 50);
    button.x = 300;
    button.y = 600;
    button.fill = Color{253, 229, 0};
    button.stroke = Color{0, 0, 0};
    button.strokeWidth = 3;
    auto& label = stage.add<platform::Text>("Medium", "DroidSans-Bold.ttf", 28);
    label.x = 300;
    label.y = 600;
    label.color = Color{1, 15, 42};
    auto& title = stage.add<platform::Text>("Quilbo", "Galindo-Regular.ttf", 72);
    title.x = 300;
    title.y = 120;
    title.color = Color{255, 255, 255};
    title.highlight = Color{255, 255, 160};
    title.shadow = Color{0, 0, 0};
    auto& corner = stage.add<platform::Text>("top left of the content", platform::systemFont, 18);
    corner.align = platform::TextAlign::left;
    corner.x = 4;
    corner.y = 14;
    auto& square = stage.add<platform::Rect>(60, 60);
    square.x = 300;
    square.y = 800;
    square.fill = Color{200, 30, 30};
    square.alpha = 0.6;
    if (!still) slider = &square;
    button.touchHandler = [&app](platform::TouchEvent& e) {
      app.console().print(std::string("button ") + platform::toString(e.phase) + " at " + std::to_string(e.x) + "," +
                          std::to_string(e.y));
      return true;
    };
  });
}
