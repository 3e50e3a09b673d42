// A whole game headless, from launch to "You Won!" and back to the title screen: what the
// engine and the game cost per frame, without drawing. Compare items_per_second (frames) and
// the real time of one game before and after a change.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_stage.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/scenes.hpp"

namespace {

using platform::headless::Runner;
namespace qb = quilbo::bench;

// Plays one game; empty when it went as a player would see it, else what went wrong.
std::string playOnce(const std::string& board, platform::AdMode ads, int& frames) {
  platform::DeviceProfile profile;
  Runner runner(profile, {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = 1700000000});
  platform::App& app = runner.app();
  app.console().setQuiet(true);
  app.ads().setMode(ads);
  quilbo::startup(app);
  if (!qb::settle(runner, "mainScreen", "mainMenu")) return "no title screen";
  if (!qb::tapLabel(runner, "Easy") || !qb::settle(runner, "mainScreen", "easyMenu")) return "no easy menu";
  if (!qb::tapLabel(runner, board) || !qb::settle(runner, "playGUI", "")) return "no board";
  if (ads != platform::AdMode::off) {
    // The advert covers the board until its viewer closes it.
    runner.runUntil([&] { return app.ads().shown(); }, 30 * 5);
    runner.runUntil([&] { return !app.ads().shown(); }, 30 * 10);
  }
  for (auto& [num, cards] : qb::pairs(app)) {
    for (auto& card : cards) {
      if (!card) continue;
      platform::Point c = card->localToContent({0, 0});
      runner.tap(c.x, c.y);
    }
    runner.step();
    runner.runFor(600);  // both turns end and the pair is judged
  }
  if (!qb::settle(runner, "playGUI", "won")) return "not won";
  if (!qb::tapLabel(runner, "Menu") || !qb::settle(runner, "mainScreen", "mainMenu")) return "not back at the title";
  frames = app.frameNumber();
  return "";
}

void wholeGame(benchmark::State& state) {
  static const char* const boards[] = {"6 Tiles Easy", "12 Tiles Easy", "20 Tiles Easy"};
  const std::string board = boards[state.range(0)];
  const auto ads = state.range(1) ? platform::AdMode::automatic : platform::AdMode::off;
  int frames = 0;
  for (auto _ : state) {
    std::string fault = playOnce(board, ads, frames);
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
  }
  state.SetLabel(board + (state.range(1) ? ", advert" : ", no advert"));
  state.counters["frames"] = frames;
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(wholeGame)
    ->ArgNames({"board", "ads"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({2, 0})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
