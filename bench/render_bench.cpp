// What one picture costs with SDL's software renderer (the headless screenshots, and the window
// where no accelerated driver exists): the title screen with its menu and a 20-tile board, at
// the screenshot size, the default window and a landscape full screen. Caches are warm, as they
// are from the second frame of a scene on. Apart, the draw list of the board and its digest
// alone, which the window makes every frame to know whether the picture changed. Then the busiest
// frame of a game (a 20-tile board, its countdown running, a pair shrinking under two bursts of
// stars, another card turning) taken apart: the update, the draw list, the software paint; one
// touch on that board, building the board, and one headless screenshot.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_stage.hpp"
#include "config.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/drawlist.hpp"
#include "platform/loop.hpp"
#include "platform/scenes.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/renderer.hpp"
#include "platform/sdl/report.hpp"
#include "platform/sdl/screenshot.hpp"
#include "scripts/game.hpp"

namespace {

using platform::headless::Runner;
namespace qb = quilbo::bench;

// An off-screen software renderer of one output size, drawing with the window's code.
class Canvas {
 public:
  platform::sdl::Renderer& drawing() { return *drawing_; }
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
    flush();
  }
  void flush() { SDL_RenderFlush(renderer_); }  // the software renderer may hold commands back until asked

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::unique_ptr<platform::sdl::Renderer> drawing_;
};

// The game at rest on one screen, measured with the real fonts.
class Scene {
 public:
  Scene() : fonts_(QUILBO_ASSET_DIR, reporter_), measurer_(fonts_) { restart(); }
  // A fresh run from start-up, keeping the fonts.
  void restart() {
    runner_.reset();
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

int starsOn(platform::App& app) {
  const auto& board = quilbo::game(app).boardLayers;
  int n = 0;
  if (board)
    for (const auto& c : board->content->children()) n += c->name == "starparticle";
  return n;
}

// From the title screen to the busiest frame of a 20-tile game: a pair matched (two bursts of
// stars) and shrinking, and a third card turning. False when the game did not get there.
bool busiest(Runner& runner) {
  if (!reach(runner, true)) return false;
  platform::App& app = runner.app();
  auto board = qb::pairs(app);
  if (board.size() < 2) return false;
  for (auto& card : board.begin()->second) {
    platform::Point c = card->localToContent({0, 0});
    runner.tap(c.x, c.y);
  }
  if (!runner.runUntil([&] { return starsOn(app) >= 2 * quilbo::Game::starsPerBurst; }, 60)) return false;
  // The pair starts to shrink as the shortest flights end; the third card is tapped so that it
  // is turning by then.
  const platform::Point c = std::next(board.begin())->second.front()->localToContent({0, 0});
  runner.runFor(quilbo::Game::pauseMs - 200);
  runner.tap(c.x, c.y);
  runner.runFor(200);
  return starsOn(app) >= quilbo::Game::starsPerBurst;
}

std::string busiestLabel(platform::App& app) { return std::to_string(starsOn(app)) + " stars"; }

// The update of the busiest frame: one whole loop iteration, no drawing. The moment lasts a few
// frames, so the game is brought back to it every few frames, outside the timing.
void busiestUpdate(benchmark::State& state) {
  Scene scene;
  constexpr int framesPerSetup = 3;
  int ran = framesPerSetup;
  for (auto _ : state) {
    if (ran == framesPerSetup) {
      state.PauseTiming();
      scene.restart();
      const bool there = busiest(scene.runner());
      state.ResumeTiming();
      if (!there) {
        state.SkipWithError("the busiest frame was not reached");
        break;
      }
      ran = 0;
    }
    scene.runner().step();
    ++ran;
  }
}
BENCHMARK(busiestUpdate)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void busiestList(benchmark::State& state) {
  Scene scene;
  if (!busiest(scene.runner())) {
    state.SkipWithError("the busiest frame was not reached");
    return;
  }
  const platform::Stage& stage = scene.runner().app().stage();
  const platform::Letterbox letterbox = platform::letterboxOf(600, 1024, quilbo::config::displayProfile().letterbox);
  std::size_t commands = 0;
  for (auto _ : state) {
    platform::DrawList list = platform::drawList(stage, letterbox);
    commands = list.commands.size();
    benchmark::DoNotOptimize(list.commands.data());
  }
  state.SetLabel(busiestLabel(scene.runner().app()) + ", " + std::to_string(commands) + " commands");
}
BENCHMARK(busiestList)->Unit(benchmark::kMicrosecond);

// The busiest frame reached, and a canvas of the benchmark's size (w, h); none, the benchmark
// skipped, where either failed.
std::unique_ptr<Canvas> busiestCanvas(benchmark::State& state, Scene& scene) {
  const bool ready = busiest(scene.runner());
  auto canvas = std::make_unique<Canvas>(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                         scene.fonts(), scene.reporter());
  if (ready && canvas->ok()) return canvas;
  state.SkipWithError(ready ? "no software renderer" : "the busiest frame was not reached");
  return nullptr;
}

// The whole picture painted again, as a screenshot paints it.
void busiestPaint(benchmark::State& state) {
  Scene scene;
  const std::unique_ptr<Canvas> canvas = busiestCanvas(state, scene);
  if (!canvas) return;
  const platform::Stage& stage = scene.runner().app().stage();
  canvas->draw(stage);
  for (auto _ : state) canvas->draw(stage);
  state.SetLabel(busiestLabel(scene.runner().app()));
}
BENCHMARK(busiestPaint)->ArgNames({"w", "h"})->Args({600, 1024})->Args({1200, 2048})->Unit(benchmark::kMillisecond);

// What the window does at the busiest frame: only the area that changed from the frame before is
// painted again. The two pictures of two frames in a row are painted in turn, so each paint is
// one frame's change; the label says how much of the output that is.
void busiestRepaint(benchmark::State& state) {
  Scene scene;
  const std::unique_ptr<Canvas> canvas = busiestCanvas(state, scene);
  if (!canvas) return;
  platform::sdl::Renderer& drawing = canvas->drawing();
  const platform::Stage& stage = scene.runner().app().stage();
  const platform::DrawList before = platform::drawList(stage, drawing.letterbox());
  scene.runner().step();
  const platform::DrawList after = platform::drawList(stage, drawing.letterbox());
  drawing.paint(after);
  drawing.forget();
  drawing.paintChanges(before);
  double share = 0;
  std::size_t count = 0;
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    const auto areas = drawing.paintChanges(odd ? after : before);
    canvas->flush();
    double pixels = 0;
    for (const auto& a : areas) pixels += static_cast<double>(a.w) * a.h;
    share = 100.0 * pixels / (static_cast<double>(state.range(0)) * static_cast<double>(state.range(1)));
    count = areas.size();
  }
  char label[96];
  std::snprintf(label, sizeof label, "%s, %.0f %% of the picture in %zu areas",
                busiestLabel(scene.runner().app()).c_str(), share, count);
  state.SetLabel(label);
}
BENCHMARK(busiestRepaint)->ArgNames({"w", "h"})->Args({600, 1024})->Args({1200, 2048})->Unit(benchmark::kMillisecond);

// One touch (down, then cancelled) on a face-down card of the busiest board: the hit-test of
// everything under the finger, the capture and its release; the card waits for a release, so
// nothing changes.
void touchCard(benchmark::State& state) {
  Scene scene;
  Runner& runner = scene.runner();
  if (!busiest(runner)) {
    state.SkipWithError("the busiest frame was not reached");
    return;
  }
  platform::App& app = runner.app();
  platform::Point at{};
  bool found = false;
  for (const auto& card : quilbo::game(app).liveCards)
    if (card && !card->isFaceUp && !card->isFlipping) {
      at = card->localToContent({0, 0});
      found = true;
      break;
    }
  if (!found) {
    state.SkipWithError("no card face down");
    return;
  }
  const double now = app.now();
  for (auto _ : state) {
    app.touch().dispatch(platform::TouchPhase::began, 7, at.x, at.y, now);
    app.touch().dispatch(platform::TouchPhase::cancelled, 7, at.x, at.y, now);
  }
}
BENCHMARK(touchCard)->Unit(benchmark::kMicrosecond);

// Building a 20-tile board: fitting the cells, the deck, its 100 shuffles and dealing the cards
// (with the board's heads-up texts). Each board is taken down outside the timing.
void buildBoard(benchmark::State& state) {
  Scene scene;
  Runner& runner = scene.runner();
  if (!qb::settle(runner, "mainScreen", "mainMenu")) {
    state.SkipWithError("no title screen");
    return;
  }
  platform::App& app = runner.app();
  quilbo::Game& game = quilbo::game(app);
  auto& parent = app.stage().add<platform::Group>();
  const quilbo::Preset preset{"farm", 5, 4, 360};
  for (auto _ : state) {
    game.create(&parent, preset);
    state.PauseTiming();
    game.destroy();
    runner.step();  // what was removed goes at the end of a frame
    state.ResumeTiming();
  }
}
BENCHMARK(buildBoard)->Unit(benchmark::kMicrosecond);

// One headless screenshot of the busiest frame, drawn and written as PNG.
void screenshot(benchmark::State& state) {
  Scene scene;
  if (!busiest(scene.runner())) {
    state.SkipWithError("the busiest frame was not reached");
    return;
  }
  const platform::Stage& stage = scene.runner().app().stage();
  platform::sdl::Screenshotter shooter(QUILBO_ASSET_DIR, quilbo::config::displayProfile().letterbox);
  const std::string path = (std::filesystem::temp_directory_path() / "quilbo-bench-screenshot.png").string();
  const platform::Size visible{600, 1024};
  shooter.save(stage, visible, path);  // loads the images and renders the text once
  for (auto _ : state) {
    if (!shooter.save(stage, visible, path)) {
      state.SkipWithError("the screenshot was not written");
      break;
    }
  }
  std::error_code error;
  std::filesystem::remove(path, error);
}
BENCHMARK(screenshot)->Unit(benchmark::kMillisecond);

// The two halves of a screenshot apart: the picture read back, and the PNG written from it.
void screenshotHalves(benchmark::State& state) {
  Scene scene;
  if (!busiest(scene.runner())) {
    state.SkipWithError("the busiest frame was not reached");
    return;
  }
  const platform::Stage& stage = scene.runner().app().stage();
  platform::sdl::Screenshotter shooter(QUILBO_ASSET_DIR, quilbo::config::displayProfile().letterbox);
  const platform::Size visible{600, 1024};
  platform::sdl::Picture picture = shooter.render(stage, visible);
  const std::string path = (std::filesystem::temp_directory_path() / "quilbo-bench-png.png").string();
  const bool writing = state.range(0) == 1;
  for (auto _ : state) {
    if (writing) {
      benchmark::DoNotOptimize(platform::sdl::savePng(picture, path));
    } else {
      picture = shooter.render(stage, visible);
      benchmark::DoNotOptimize(picture.pixels.data());
    }
  }
  state.SetLabel(writing ? "writing the PNG" : "drawing and reading back");
  std::error_code error;
  std::filesystem::remove(path, error);
}
BENCHMARK(screenshotHalves)->ArgName("png")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One wake-up of the window at rest on the title screen: the frames slept through since the
// last (half a second of them, the start-up's collect at their end, which gathers what the
// picture uses against the renderer's caches) and the picture checked for a change. As the
// window runs it, with a clock that jumps to each wake-up.
void titleWakeUp(benchmark::State& state) {
  // The window's collect: what the stage shows, against the renderer's caches.
  class WindowLike : public platform::headless::Backend {
   public:
    using platform::headless::Backend::Backend;
    platform::sdl::Renderer* drawing = nullptr;
    void collect(const platform::Stage& stage) override {
      if (drawing) drawing->collect(platform::drawList(stage, drawing->letterbox()));
    }
  };
  class SleepingHost : public platform::Host {
   public:
    explicit SleepingHost(platform::sdl::Renderer& drawing) : drawing_(drawing) {}
    double now = 0;
    void poll(platform::Loop&) override {}
    double realMs() override { return now; }
    void sleepUntil(double ms) override { now = std::max(now, ms); }
    std::optional<platform::Letterbox> output() override { return drawing_.letterbox(); }
    void present(const platform::DrawList& list) override { drawing_.paintChanges(list); }
    bool stopRequested() const override { return false; }

   private:
    platform::sdl::Renderer& drawing_;
  };
  platform::sdl::Reporter reporter;
  platform::sdl::Fonts fonts(QUILBO_ASSET_DIR, reporter);
  platform::sdl::TtfTextMeasurer measurer(fonts);
  Canvas canvas(600, 1024, fonts, reporter);
  if (!canvas.ok()) {
    state.SkipWithError("no software renderer");
    return;
  }
  WindowLike backend({.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = 1700000000, .measurer = &measurer});
  backend.drawing = &canvas.drawing();
  platform::App app(backend, platform::DeviceProfile{});
  app.console().setQuiet(true);
  app.ads().setMode(platform::AdMode::off);
  quilbo::startup(app);
  SleepingHost host(canvas.drawing());
  platform::Loop loop(app, host, {.sleepsWhenQuiet = true});
  auto wake = [&] {
    host.sleepUntil(loop.wakeAt());
    loop.iterate();
  };
  auto& scenes = app.scenes();
  for (int i = 0; i < 3000 && !(scenes.currentScene() == "mainScreen" && scenes.currentOverlay() == "mainMenu" &&
                                !scenes.transitioning() && !app.nextActivity());
       ++i)
    wake();
  // Past anything that still moves there (a button's press, the title coming in).
  for (int i = 0; i < 300; ++i) wake();
  const int before = app.frameNumber();
  const double startedAt = host.now;
  for (auto _ : state) wake();
  const double seconds = (host.now - startedAt) / 1000;
  state.counters["frames"] = benchmark::Counter(app.frameNumber() - before, benchmark::Counter::kAvgIterations);
  state.counters["per_second"] = benchmark::Counter(static_cast<double>(state.iterations()) / std::max(seconds, 1e-9));
}
BENCHMARK(titleWakeUp)->Unit(benchmark::kMicrosecond);

// The screenshot size, the default window on a 1024-pixel desktop, a landscape full screen.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"w", "h"})->Args({600, 1024})->Args({510, 870})->Args({1280, 1024})->Unit(benchmark::kMillisecond);
}
BENCHMARK(drawTitle)->Apply(sizes);
BENCHMARK(drawBoard)->Apply(sizes);
BENCHMARK(listBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
