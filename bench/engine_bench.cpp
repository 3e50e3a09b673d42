// Figures for the engine's per-frame work: run `quilbo_bench` and compare before and after a change.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/events.hpp"
#include "platform/headless/headless.hpp"
#include "platform/timers.hpp"
#include "platform/touch.hpp"
#include "platform/tweens.hpp"

namespace {

using namespace platform;

// One frame of tween stepping with state.range(0) tweens running (they never finish).
void stepTweens(benchmark::State& state) {
  Clock clock;
  Stage stage;
  Tweens tweens(clock);
  for (int i = 0; i < state.range(0); ++i)
    tweens.toDetached(stage.add<Rect>(10, 10),
                      {.x = 100, .y = 100, .alpha = 0, .time = 1e12, .easing = easing::outQuad});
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
    for (int i = 0; i < state.range(0); ++i) timers.performDetached(0, [&] { ++fired; });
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

// Reading state.range(0) Refs to objects eight groups deep, as a frame's timers, tweens and touches do.
void readRefs(benchmark::State& state) {
  Stage stage;
  Group* deepest = &stage.add<Group>();
  for (int depth = 1; depth < 8; ++depth) deepest = &deepest->add<Group>();
  std::vector<Ref<Rect>> refs;
  refs.reserve(static_cast<std::size_t>(state.range(0)));
  for (int i = 0; i < state.range(0); ++i) refs.emplace_back(&deepest->add<Rect>(10, 10));
  for (auto _ : state) {
    int live = 0;
    for (const auto& ref : refs) live += ref ? 1 : 0;
    benchmark::DoNotOptimize(live);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(readRefs)->Arg(100)->Arg(1000);

// One tap (began and ended) through a board of state.range(0) cards two groups deep.
void dispatchTaps(benchmark::State& state) {
  Stage stage;
  TouchDispatcher touches(stage);
  Group& board = stage.add<Group>().add<Group>();
  int taps = 0;
  for (int i = 0; i < state.range(0); ++i) {
    Rect& card = board.add<Rect>(40, 40);
    card.x = 50.0 * (i % 10);
    const int row = i / 10;
    card.y = 50.0 * row;
    card.touchHandler = [&taps](TouchEvent& e) {
      taps += e.phase == TouchPhase::ended ? 1 : 0;
      return true;
    };
  }
  double time = 0;
  for (auto _ : state) {
    touches.dispatch(TouchPhase::began, 1, 0, 0, time);
    touches.dispatch(TouchPhase::ended, 1, 0, 0, time + 10);
    time += 100;
  }
  benchmark::DoNotOptimize(taps);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(dispatchTaps)->Arg(20)->Arg(200);

// A whole loop iteration of an application with nothing on its stage.
void emptyFrame(benchmark::State& state) {
  headless::Runner runner;
  for (auto _ : state) runner.step();
}
BENCHMARK(emptyFrame);

}  // namespace

BENCHMARK_MAIN();
