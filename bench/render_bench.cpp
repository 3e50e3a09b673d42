// What one picture costs with SDL's software renderer (the headless screenshots, and the window
// where no accelerated driver exists): the title screen with its menu and a 20-tile board, at
// the screenshot size, the default window and a landscape full screen. Caches are warm, as they
// are from the second frame of a scene on. Apart, the draw list of the board and its digest
// alone, which the window makes every frame to know whether the picture changed.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "bench_stage.hpp"
#include "config.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/drawlist.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/report.hpp"

namespace {

using platform::headless::Runner;
namespace qb = quilbo::bench;

// An off-screen software renderer of one output size, drawing with the window's code.
class Canvas {
 public:
  Canvas(int width, int height, platform::sdl::Fonts& fonts, platform::sdl::Reporter& reporter)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {
    if (renderer_) {
      drawing_ = std::make_unique<platform::sdl::Renderer>(renderer_, QUILBO_ASSET_DIR, fonts, reporter,
                                                           quilbo::config::displayProfile().letterbox);
    }
  }
  ~Canvas() {
    drawing_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  bool ok() const { return drawing_ != nullptr; }
  void draw(const platform::Stage& stage) {
    drawing_->paint(platform::drawList(stage, drawing_->letterbox()));
    SDL_RenderFlush(renderer_);  // the software renderer may hold commands back until asked
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::unique_ptr<platform::sdl::Renderer> drawing_;
};

// The game at rest on one screen, measured with the real fonts.
class Scene {
 public:
  Scene() : fonts_(QUILBO_ASSET_DIR, reporter_), measurer_(fonts_) {
    platform::headless::Options options;
    options.assetDir = QUILBO_ASSET_DIR;
    options.calendarSeconds = 1700000000;
    options.measurer = &measurer_;
    runner_ = std::make_unique<Runner>(platform::DeviceProfile{}, options);
    runner_->app().console().setQuiet(true);
    runner_->app().ads().setMode(platform::AdMode::off);
    quilbo::startup(runner_->app());
  }
  Runner& runner() { return *runner_; }
  platform::sdl::Fonts& fonts() { return fonts_; }
  platform::sdl::Reporter& reporter() { return reporter_; }

 private:
  platform::sdl::Reporter reporter_;
  platform::sdl::Fonts fonts_;
  platform::sdl::TtfTextMeasurer measurer_;
  std::unique_ptr<Runner> runner_;
};

bool reach(Runner& runner, bool board) {
  bool ready = qb::settle(runner, "mainScreen", "mainMenu");
  if (ready && board) {
    ready = qb::tapLabel(runner, "Easy") && qb::settle(runner, "mainScreen", "easyMenu") &&
            qb::tapLabel(runner, "20 Tiles Easy") && qb::settle(runner, "playGUI", "");
  }
  return ready;
}

void drawScreen(benchmark::State& state, bool board) {
  Scene scene;
  Runner& runner = scene.runner();
  bool ready = reach(runner, board);
  Canvas canvas(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), scene.fonts(), scene.reporter());
  if (!ready || !canvas.ok()) {
    state.SkipWithError(ready ? "no software renderer" : "the screen was not reached");
    return;
  }
  const platform::Stage& stage = runner.app().stage();
  canvas.draw(stage);  // loads the images and renders the text once
  for (auto _ : state) canvas.draw(stage);
  state.SetLabel(board ? "20-tile board" : "title screen");
}

void drawTitle(benchmark::State& state) { drawScreen(state, false); }
void drawBoard(benchmark::State& state) { drawScreen(state, true); }

void listBoard(benchmark::State& state) {
  Scene scene;
  Runner& runner = scene.runner();
  if (!reach(runner, true)) {
    state.SkipWithError("the screen was not reached");
    return;
  }
  const platform::Stage& stage = runner.app().stage();
  const platform::Letterbox letterbox = platform::letterboxOf(600, 1024, quilbo::config::displayProfile().letterbox);
  std::size_t commands = 0;
  for (auto _ : state) {
    platform::DrawList list = platform::drawList(stage, letterbox);
    commands = list.commands.size();
    benchmark::DoNotOptimize(list.digest());
  }
  state.SetLabel("20-tile board, " + std::to_string(commands) + " commands");
}

// The screenshot size, the default window on a 1024-pixel desktop, a landscape full screen.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({600, 1024})->Args({510, 870})->Args({1280, 1024})->Unit(benchmark::kMillisecond);
}
BENCHMARK(drawTitle)->Apply(sizes);
BENCHMARK(drawBoard)->Apply(sizes);
BENCHMARK(listBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
