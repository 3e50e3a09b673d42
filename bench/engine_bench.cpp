// Figures for the engine's per-frame work: run `quilbo_bench` and compare before and after a change.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/events.hpp"
#include "platform/headless/headless.hpp"
#include "platform/timers.hpp"
#include "platform/tweens.hpp"

namespace {

using namespace platform;

// One frame of tween stepping with state.range(0) tweens running (they never finish).
void stepTweens(benchmark::State& state) {
  Clock clock;
  Stage stage;
  Tweens tweens(clock);
  for (int i = 0; i < state.range(0); ++i)
    tweens.to(stage.add<Rect>(10, 10), {.x = 100, .y = 100, .alpha = 0, .time = 1e12, .easing = easing::outQuad});
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    clock.set(frame, frameTime(frame));
    tweens.step();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(stepTweens)->Arg(100)->Arg(1000);

// Arming state.range(0) timers due at once and firing them all in one iteration.
void fireTimers(benchmark::State& state) {
  Clock clock;
  Timers timers(clock);
  int fired = 0;
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) timers.performWithDelay(0, [&] { ++fired; });
    ++frame;
    clock.set(frame, frameTime(frame));
    timers.fireDue();
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(fireTimers)->Arg(10)->Arg(1000);

// Posting an event with one field to one listener, as the game's events are.
void postEvents(benchmark::State& state) {
  Clock clock;
  EventBus bus(clock);
  int heard = 0;
  const Connection listening =
      bus.listen("onSFX", [&](const Event& e) { heard += static_cast<int>(e.text("sfx").size()); });
  const Fields fields{{"sfx", std::string("click")}};
  for (auto _ : state) bus.post("onSFX", fields);
  benchmark::DoNotOptimize(heard);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(postEvents);

// A whole loop iteration of an application with nothing on its stage.
void emptyFrame(benchmark::State& state) {
  headless::Runner runner;
  for (auto _ : state) runner.step();
}
BENCHMARK(emptyFrame);

}  // namespace

BENCHMARK_MAIN();
