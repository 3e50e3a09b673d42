// A long afternoon of play in one run: the engine's logs keep their latest entries only, while an
// observer (what a trace listens to) still hears every one.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "bench_stage.hpp"
#include "main.hpp"
#include "platform/ads.hpp"
#include "platform/history.hpp"

namespace quilbo {
namespace {

// Entry counts of the four logs and the number of objects on the stage, taken at one moment.
struct Retained {
  std::size_t audio, console, system, recorder, objects;
};

// Counts the object itself and everything below it, so a group holding two plain objects gives 3.
std::size_t objectsIn(const platform::DisplayObject& o) {
  std::size_t n = 1;
  if (auto* group = platform::as<platform::Group>(&o))
    for (const auto& child : group->children()) n += objectsIn(*child);
  return n;
}

TEST(LongSessionTest, ThreeHundredGamesKeepTheLogsBoundedAndObserversHearEverything) {
  platform::headless::Runner runner({}, {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = 1700000000});
  platform::App& app = runner.app();
  app.console().setQuiet(true);
  app.ads().setMode(platform::AdMode::off);
  std::size_t heardAudio = 0;
  std::size_t heardSystem = 0;
  // Both observers are connected before startup, so the operations of the start itself are heard
  // too.
  const platform::Connection audioHeard = app.audio().observe([&](const platform::AudioOp&) { ++heardAudio; });
  const platform::Connection systemHeard = app.system().observe([&](const platform::SystemOp&) { ++heardSystem; });
  startup(app);
  auto retained = [&] {
    return Retained{app.audio().log().size(), app.console().lines().size(), app.system().log().size(),
                    runner.backend().recorder().ops().size(), objectsIn(app.stage())};
  };
  Retained early{};
  for (int played = 1; played <= 300; ++played) {
    const std::string fault = bench::playGame(runner, "6 Tiles Easy");
    // An empty string means the game went through; anything else ends the run at once with the
    // number of the game.
    ASSERT_EQ(fault, "") << "game " << played;
    // The comparison starts after ten games rather than before the first, so that things created
    // once and kept do not look like growth.
    if (played == 10) early = retained();
  }
  const Retained late = retained();
  // The int merely gives access to the constant.
  constexpr std::size_t bound = 2 * platform::History<int>::window;
  // Without this the upper limits below could pass just because too little was logged.
  EXPECT_GT(heardAudio, bound) << "the run is long enough to overflow a log";
  EXPECT_LE(late.audio, bound);
  EXPECT_LE(late.recorder, bound);
  EXPECT_LE(late.console, bound);
  EXPECT_LE(late.system, bound);
  EXPECT_LE(heardSystem, heardAudio);
  EXPECT_EQ(late.objects, early.objects) << "the title screen holds what it held after ten games";
}

}  // namespace
}  // namespace quilbo
