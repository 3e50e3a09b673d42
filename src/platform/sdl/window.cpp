#include "platform/sdl/window.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "platform/assembly.hpp"
#include "platform/drawlist.hpp"
#include "platform/loop.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/input.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/mixer.hpp"
#include "platform/sdl/picture.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/sanitizer.hpp"

namespace platform::sdl {

namespace {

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
  bool prepareNext() { return audio_.prepareNext(); }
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

bool hasRenderNode() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  return false;
}

// OpenGL's own name for what draws, asked of the context SDL's renderer made.
std::string glRendererName(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name).rfind("opengl", 0) != 0) return "";
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned glRendererEnum = 0x1F01;
  auto* getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(glRendererEnum) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool isSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SDL_Renderer* softwareRenderer(SDL_Window* window) {
  // The window's surface must stay a plain one; SDL would otherwise paint it through OpenGL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// SDL's hardware renderer where there is a GPU worth it, else its software one.
SDL_Renderer* makeRenderer(SDL_Window* window, const Reporter::Sink& verbose) {
  auto tell = [&](const RendererChoice& c) {
    if (verbose)
      verbose(std::string("drawing with ") + (c.software ? "SDL's software renderer: " : "the GPU: ") + c.why);
  };
  if (!hasRenderNode()) {
    const RendererChoice choice = chooseRenderer(false, "");
    tell(choice);
    return softwareRenderer(window);
  }
  SDL_Renderer* hardware = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!hardware) {
    tell({true, std::string("no hardware renderer (") + SDL_GetError() + ")"});
    return softwareRenderer(window);
  }
  const RendererChoice choice = chooseRenderer(true, glRendererName(hardware));
  tell(choice);
  if (!choice.software) return hardware;
  SDL_DestroyRenderer(hardware);
  return softwareRenderer(window);
}

WindowSize usableArea(int display) {
  SDL_Rect usable{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) return {usable.w, usable.h};
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.w > 0 && mode.h > 0) return {mode.w, mode.h};
  return {static_cast<int>(defaultContentSize.width), static_cast<int>(defaultContentSize.height)};
}

// The decorations are known only once the window is on the screen, and a window manager puts
// them on a little after it shows; one without any puts none. The game starts meanwhile, so the
// first picture waits for nobody: once they are known, the window is made as large as the usable
// area allows with them, and centred in it.
class DesktopFit {
 public:
  static constexpr Uint64 patienceMs = 250;

  DesktopFit(SDL_Window* window, double aspect, bool wanted)
      : window_(window), aspect_(aspect), looking_(wanted), until_(SDL_GetTicks64() + patienceMs) {}

  bool looking() const { return looking_; }

  // Looks once, with the window's events just pumped.
  void poll() {
    if (!looking_) return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    const bool known =
        SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0;
    if (!known && SDL_GetTicks64() < until_) return;
    looking_ = false;
    if (!known) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    const WindowSize size = firstWindowSize({usable.w, usable.h}, {left + right, top + bottom}, aspect_);
    SDL_SetWindowSize(window_, size.width, size.height);
    // Centred in the usable area with its frame; the window manager has the last word on where.
    SDL_SetWindowPosition(window_, usable.x + left + (usable.w - left - right - size.width) / 2,
                          usable.y + top + (usable.h - top - bottom - size.height) / 2);
  }

 private:
  SDL_Window* window_;
  double aspect_;
  bool looking_;
  Uint64 until_;
};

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

// Touches map through the renderer's own letterbox, so a press lands where its picture is.
void fitInput(InputMapper& input, const Geometry& g, const Renderer& renderer) {
  double ratio = g.windowWidth > 0 ? static_cast<double>(g.outputWidth) / g.windowWidth : 1;
  input.setGeometry(renderer.mapping(), ratio, g.windowWidth, g.windowHeight);
}

void saveWindow(SDL_Renderer* renderer, const Geometry& g, const std::string& path, Reporter& reporter) {
  Picture picture(g.outputWidth, g.outputHeight);
  if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(), g.outputWidth * 4) != 0 ||
      !savePng(picture, path)) {
    reporter.once("screenshot", "cannot save the window to " + path + ": " + SDL_GetError());
  }
}

// The loop's host: SDL's events, ticks and delay, and the window to present in.
class WindowHost final : public platform::Host {
 public:
  WindowHost(SDL_Window* window, SDL_Renderer* renderer, WindowBackend& backend, DesktopFit& fit)
      : window_(window),
        renderer_(renderer),
        software_(isSoftware(renderer)),
        backend_(backend),
        fit_(fit),
        geometry_(geometryOf(window, renderer)),
        start_(SDL_GetTicks64()) {
    fitInput(input_, geometry_, backend_.renderer());
  }

  void poll(Loop& loop) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      InputMapper::Result r = input_.map(event);
      for (Input& in : r.inputs) loop.app().queue(std::move(in));
      if (r.quit) closed_ = true;
      if (r.captureMouse) SDL_CaptureMouse(SDL_TRUE);
      if (r.releaseMouse) SDL_CaptureMouse(SDL_FALSE);
      if (r.toggleFullscreen) {
        const FullscreenSwitch::Change change = fullscreen_.toggle(SDL_GetWindowFlags(window_));
        SDL_SetWindowFullscreen(window_, change.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        if (change.maximise) SDL_MaximizeWindow(window_);
      }
      if (r.hidden) loop.suspend();
      if (r.shown) loop.resume();
      if (r.redraw) {
        loop.repaint();
        backend_.renderer().forget();
        geometry_ = geometryOf(window_, renderer_);
        fitInput(input_, geometry_, backend_.renderer());
      }
    }
    // A resize it makes comes back as an event of the next poll, and repaints then.
    fit_.poll();
  }

  double realMs() override { return static_cast<double>(SDL_GetTicks64() - start_); }

  // Input wakes the wait: the loop then sees whether it changes what is due. While the
  // decorations are awaited, which no event of SDL's tells, it looks again every few ms.
  void sleepUntil(double ms) override {
    constexpr double lookEveryMs = 10;
    if (fit_.looking()) ms = std::min(ms, realMs() + lookEveryMs);
    // What the backend left for later (the audio device, sounds to decode) is done while the
    // loop would wait anyway, a piece at a time, so that the first picture waits for none of it.
    constexpr double pieceMs = 5;
    while (ms - realMs() > pieceMs && backend_.prepareNext()) {
    }
    const double wait = ms - realMs();
    if (wait > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(std::ceil(wait), 1e9)));
  }

  std::optional<platform::Letterbox> output() override { return backend_.renderer().letterbox(); }

  void present(const DrawList& list) override {
    if (!software_) {
      // A GPU's back buffer holds nothing certain after a present: all of it, each time.
      backend_.renderer().paint(list);
      SDL_RenderPresent(renderer_);
      return;
    }
    // The window's surface keeps what was painted: only the changes, and only they go out.
    const std::vector<PixelArea> areas = backend_.renderer().paintChanges(list);
    if (areas.empty()) return;
    SDL_RenderFlush(renderer_);
    std::vector<SDL_Rect> rects;
    rects.reserve(areas.size());
    for (const PixelArea& a : areas) rects.push_back({a.x, a.y, a.w, a.h});
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

  bool stopRequested() const override { return closed_; }

 private:
  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool software_;
  WindowBackend& backend_;
  DesktopFit& fit_;
  FullscreenSwitch fullscreen_;
  Geometry geometry_;
  const Uint64 start_;
  InputMapper input_;
  // Closing the window ends the application as "YES" does, but it is the person's doing, not a
  // request of the game's: it is not recorded, so a recorded game replays to the same trace.
  bool closed_ = false;
};

}  // namespace

WindowSize firstWindowSize(WindowSize usable, WindowSize frame, double aspect) {
  if (!(aspect > 0)) aspect = defaultContentSize.width / defaultContentSize.height;
  // Never smaller than the window's minimum size.
  const int height = std::max(256, usable.height - frame.height);
  const int width = std::max(150, usable.width - frame.width);
  if (height * aspect <= width) return {static_cast<int>(std::lround(height * aspect)), height};
  return {width, std::max(256, static_cast<int>(std::lround(width / aspect)))};
}

FullscreenSwitch::Change FullscreenSwitch::toggle(std::uint32_t windowFlags) {
  if ((windowFlags & SDL_WINDOW_FULLSCREEN) == 0) {
    wasMaximised_ = (windowFlags & SDL_WINDOW_MAXIMIZED) != 0;
    return {.fullscreen = true};
  }
  const bool maximise = wasMaximised_;
  wasMaximised_ = false;
  return {.fullscreen = false, .maximise = maximise};
}

RendererChoice chooseRenderer(bool renderNode, const std::string& glRenderer) {
  if (!renderNode) return {true, "no GPU (no render node in /dev/dri)"};
  std::string lower = glRenderer;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (lower.find(rasteriser) != std::string::npos)
      return {true, "OpenGL rasterises in software (" + glRenderer + ")"};
  return {false, glRenderer.empty() ? std::string("a render node in /dev/dri") : glRenderer};
}

bool showsWindows(const std::string& name) {
  // The drivers that put a window in front of someone; off-screen, dummy and evdev do not.
  static const std::set<std::string> visible = {"x11",      "wayland", "kmsdrm",     "cocoa", "windows", "winrt",
                                                "uikit",    "android", "emscripten", "haiku", "rpi",     "vivante",
                                                "directfb", "os2",     "riscos",     "n3ds",  "vita",    "psp"};
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return visible.count(lower) > 0;
}

int runWindow(const WindowOptions& options, const std::function<void(App&)>& startup) {
  Reporter reporter(options.report);
  Sdl sdl;
  if (!sdl.ok) {
    reporter.once("video", std::string("cannot start SDL: ") + SDL_GetError());
    return noDisplay;
  }
  if (options.requireVisibleDriver) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!showsWindows(name)) {
      reporter.once("video", "no display to show a window on (SDL's video driver is " +
                                 (name.empty() ? std::string("none") : name) + ")");
      return noDisplay;
    }
  }
  const bool sized = options.width > 0 && options.height > 0;
  const Size content = options.letterbox.content;
  const double aspect = options.aspect > 0 ? options.aspect : content.width / content.height;
  const WindowSize size =
      sized ? WindowSize{options.width, options.height} : firstWindowSize(usableArea(0), {}, aspect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window(
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                       flags),
      SDL_DestroyWindow);
  if (!window) {
    reporter.once("window", std::string("cannot open a window: ") + SDL_GetError());
    return 1;
  }
  SDL_SetWindowMinimumSize(window.get(), 150, 256);
  DesktopFit fit(window.get(), aspect, !sized && !options.fullscreen);
  SDL_Renderer* raw = makeRenderer(window.get(), options.verbose);
  std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(raw, SDL_DestroyRenderer);
  if (!renderer) {
    reporter.once("renderer", std::string("cannot draw in the window: ") + SDL_GetError());
    return 1;
  }

  // The backend (with its textures) goes before the renderer it draws with.
  auto backend = std::make_unique<WindowBackend>(options, renderer.get());
  const Geometry first = geometryOf(window.get(), renderer.get());
  // The screen edges, and the area shown, are the window's first size for the whole run; fitting
  // it to its decorations later keeps its shape, so only rescales the picture.
  DeviceProfile profile = profileFor(first.outputWidth, first.outputHeight, options.letterbox);
  if (options.adjustProfile) options.adjustProfile(profile);
  backend->renderer().keepVisibleArea();
  auto run =
      assemble(*backend,
               {.profile = std::move(profile),
                .startup = startup,
                .loop = {.maxFrames = options.maxFrames, .sleepsWhenQuiet = true, .afterFrame = options.afterFrame}},
               [&] { return std::make_unique<WindowHost>(window.get(), renderer.get(), *backend, fit); });
  run.loop->run();
  // The loop and its host go first: they hold on to the application and the backend.
  run.loop.reset();
  run.host.reset();

  if (!options.screenshotPath.empty()) {
    // Read before presenting: after a present the back buffer's contents are undefined.
    const Geometry geometry = geometryOf(window.get(), renderer.get());
    backend->renderer().paint(drawList(run.app->stage(), backend->renderer().letterbox()));
    saveWindow(renderer.get(), geometry, options.screenshotPath, reporter);
    SDL_RenderPresent(renderer.get());
  }
  run.app.reset();
  backend.reset();
  keepLoadedLibrariesToTheEnd();
  return 0;
}

}  // namespace platform::sdl
