#include "platform/assembly.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/headless/headless.hpp"

namespace platform {
namespace {

// 10 units a letter, so a text measured with the placeholder's 0.55 em instead shows.
struct TenPerLetter : TextMeasurer {
  TextMetrics measure(const std::string&, double, const std::string& text) override {
    return {10.0 * static_cast<double>(text.size()), 30};
  }
};

// A host whose real time counts from when it is made, on a wall clock start-up can move, as a
// window's and a page's do.
class WallHost final : public Host {
 public:
  explicit WallHost(const double& wall) : wall_(wall), start_(wall) {}
  void poll(Loop&) override {}
  double realMs() override { return wall_ - start_; }
  void sleepUntil(double) override {}
  std::optional<Letterbox> output() override { return std::nullopt; }
  void present(const DrawList&) override {}
  bool stopRequested() const override { return false; }

 private:
  const double& wall_;
  double start_;
};

// Start-up runs at time 0 on the profile it was given, measuring texts as the backend does; a slow
// one (sounds decoded, fonts opened) is not caught up as frames once the loop runs.
TEST(Assembly, StartUpRunsOnTheBackendBeforeTheHostsTimeBegins) {
  TenPerLetter measurer;
  headless::Backend backend({.measurer = &measurer});
  double wall = 0;
  std::optional<double> startedAt;
  std::string platform;
  double textWidth = 0;
  DeviceProfile tablet;
  tablet.platform = "iOS";
  auto run = assemble(backend,
                      {.profile = tablet,
                       .startup =
                           [&](App& app) {
                             startedAt = app.now();
                             platform = app.device().profile().platform;
                             const Bounds b = app.stage().add<Text>("abcd", systemFont, 20).contentBounds();
                             textWidth = b.xMax - b.xMin;
                             wall += 1000;
                           }},
                      [&] { return std::make_unique<WallHost>(wall); });
  EXPECT_EQ(startedAt, 0.0);
  EXPECT_EQ(platform, "iOS");
  EXPECT_DOUBLE_EQ(textWidth, 40);

  run.loop->iterate();
  EXPECT_EQ(run.app->frameNumber(), 0);
  wall += frameTime(1);
  run.loop->iterate();
  EXPECT_EQ(run.app->frameNumber(), 1);
}

}  // namespace
}  // namespace platform
