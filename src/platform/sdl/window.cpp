#include "platform/sdl/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include "platform/drawlist.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/input.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/mixer.hpp"
#include "platform/sdl/picture.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/schedule.hpp"

namespace platform::sdl {

namespace {

// Frames run to catch up with real time before the next picture; past that, time is dropped
// (a suspended laptop must not replay minutes of game).
constexpr int maxCatchUp = 5;

class WindowBackend : public platform::Backend {
 public:
  WindowBackend(const WindowOptions& options, SDL_Renderer* renderer)
      : reporter_(options.report),
        fonts_(options.assetDir, reporter_),
        measurer_(fonts_),
        audio_(options.assetDir, options.report),
        renderer_(renderer, options.assetDir, fonts_, reporter_, options.letterbox),
        calendarSeconds_(options.calendarSeconds) {}

  AudioDevice& audioDevice() override { return audio_; }
  TextMeasurer& textMeasurer() override { return measurer_; }
  long long calendarSeconds() override {
    return calendarSeconds_ ? *calendarSeconds_ : static_cast<long long>(std::time(nullptr));
  }
  void collect(const Stage& stage) override { renderer_.collect(drawList(stage, renderer_.letterbox())); }
  Renderer& renderer() { return renderer_; }

 private:
  Reporter reporter_;
  Fonts fonts_;
  TtfTextMeasurer measurer_;
  MixerAudio audio_;
  Renderer renderer_;
  std::optional<long long> calendarSeconds_;
};

struct Sdl {
  bool ok = false;
  Sdl() {
    // Each finger and the mouse are told apart by us; SDL must not turn one into the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }
  ~Sdl() {
    if (ok) SDL_Quit();
  }
};

void defaultSize(int& width, int& height, double aspect) {
  SDL_Rect usable{0, 0, 0, 0};
  int desktop = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 ? usable.h : 0;
  if (desktop <= 0) {
    SDL_DisplayMode mode;
    desktop = SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : static_cast<int>(contentHeight);
  }
  height = std::max(256, static_cast<int>(desktop * 0.85));
  width = static_cast<int>(std::lround(height * (aspect > 0 ? aspect : contentWidth / contentHeight)));
}

struct Geometry {
  int outputWidth = 0;
  int outputHeight = 0;
  int windowWidth = 0;
  int windowHeight = 0;
};

Geometry geometryOf(SDL_Window* window, SDL_Renderer* renderer) {
  Geometry g;
  SDL_GetRendererOutputSize(renderer, &g.outputWidth, &g.outputHeight);
  SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
  return g;
}

void fitInput(InputMapper& input, const Geometry& g) {
  double ratio = g.windowWidth > 0 ? static_cast<double>(g.outputWidth) / g.windowWidth : 1;
  input.setGeometry(Letterbox::of(g.outputWidth, g.outputHeight), ratio, g.windowWidth, g.windowHeight);
}

void saveWindow(SDL_Renderer* renderer, const Geometry& g, const std::string& path, Reporter& reporter) {
  Picture picture(g.outputWidth, g.outputHeight);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(), g.outputWidth * 4) != 0 ||
      !savePng(picture, path)) {
    reporter.once("screenshot", "cannot save the window to " + path + ": " + SDL_GetError());
  }
}

}  // namespace

int runWindow(const WindowOptions& options, const std::function<void(App&)>& startup) {
  Reporter reporter(options.report);
  Sdl sdl;
  if (!sdl.ok) {
    reporter.once("video", std::string("cannot start SDL: ") + SDL_GetError());
    return 1;
  }
  int width = options.width;
  int height = options.height;
  if (width <= 0 || height <= 0) defaultSize(width, height, options.aspect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags),
      SDL_DestroyWindow);
  if (!window) {
    reporter.once("window", std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  SDL_SetWindowMinimumSize(window.get(), 150, 256);
  SDL_Renderer* raw = SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED);
  if (!raw) raw = SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE);
  std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(raw, SDL_DestroyRenderer);
  if (!renderer) {
    reporter.once("renderer", std::string("cannot draw in the window: ") + SDL_GetError());
    return 1;
  }

  // The backend (with its textures) goes before the renderer it draws with.
  auto backend = std::make_unique<WindowBackend>(options, renderer.get());
  Geometry geometry = geometryOf(window.get(), renderer.get());
  // The screen edges are the window's first size for the whole run.
  DeviceProfile profile = profileFor(geometry.outputWidth, geometry.outputHeight, options.letterbox);
  if (options.adjustProfile) options.adjustProfile(profile);
  auto app = std::make_unique<App>(*backend, profile);
  app->stage().setTextMeasurer(&backend->textMeasurer());
  InputMapper input;
  fitInput(input, geometry);
  if (startup) startup(*app);

  const Uint64 start = SDL_GetTicks64();
  auto realMs = [start] { return static_cast<double>(SDL_GetTicks64() - start); };
  FrameSchedule schedule(maxCatchUp);
  bool dirty = true;
  std::optional<std::uint64_t> drawn;
  bool fullscreen = options.fullscreen;
  // Closing the window ends the application as "YES" does, but it is the person's doing, not a
  // request of the game's: it is not recorded, so a recorded game replays to the same trace.
  bool closed = false;
  auto over = [&] { return closed || app->exitRequested(); };
  while (!over()) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      InputMapper::Result r = input.map(event);
      for (Input& in : r.inputs) app->queue(std::move(in));
      if (r.quit) closed = true;
      if (r.captureMouse) SDL_CaptureMouse(SDL_TRUE);
      if (r.releaseMouse) SDL_CaptureMouse(SDL_FALSE);
      if (r.toggleFullscreen) {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
      }
      if (r.redraw) {
        dirty = true;
        geometry = geometryOf(window.get(), renderer.get());
        fitInput(input, geometry);
      }
    }
    if (over()) break;

    int ran = 0;
    for (int n : schedule.due(realMs())) {
      if (over()) break;
      app->frame(n, frameTime(n));
      if (options.afterFrame) options.afterFrame(*app);
      if (options.maxFrames > 0 && n >= options.maxFrames) closed = true;
      ++ran;
    }

    if (ran > 0 || dirty) {
      DrawList list = drawList(app->stage(), backend->renderer().letterbox());
      std::uint64_t digest = list.digest() ^ (static_cast<std::uint64_t>(geometry.outputWidth) << 32) ^
                             static_cast<std::uint64_t>(geometry.outputHeight);
      if (dirty || digest != drawn) {
        backend->renderer().paint(list);
        SDL_RenderPresent(renderer.get());
        drawn = digest;
        dirty = false;
      }
    }

    // Input waits for the next frame anyway, so sleeping until then loses nothing.
    double wait = schedule.untilNext(realMs());
    if (wait > 0 && !over()) SDL_Delay(static_cast<Uint32>(std::ceil(wait)));
  }

  if (!options.screenshotPath.empty()) {
    // Read before presenting: after a present the back buffer's contents are undefined.
    geometry = geometryOf(window.get(), renderer.get());
    backend->renderer().paint(drawList(app->stage(), backend->renderer().letterbox()));
    saveWindow(renderer.get(), geometry, options.screenshotPath, reporter);
    SDL_RenderPresent(renderer.get());
  }
  app.reset();
  backend.reset();
  return 0;
}

}  // namespace platform::sdl
