#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "launcher/options.hpp"
#include "session.hpp"

namespace quilbo {
namespace {

using testing::Session;

// A device of the launcher's table, with its own insets or with others given in content units.
struct Screen {
  std::string device;
  std::optional<std::string> insets;
};

std::string nameOf(const ::testing::TestParamInfo<Screen>& info) {
  std::string name = info.param.device + "_" + info.param.insets.value_or("own");
  for (char& c : name)
    if (c == '-' || c == ',') c = '_';
  return name;
}

platform::DeviceProfile profileOf(const Screen& screen) {
  launcher::Layer layer;
  layer.device = screen.device;
  layer.insets = screen.insets;
  auto resolved = launcher::resolveSettings(layer, {});
  EXPECT_TRUE(resolved.settings) << resolved.error;
  return resolved.settings ? resolved.settings->profile : platform::DeviceProfile{};
}

std::string describe(const platform::Bounds& b) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f)-(%.2f, %.2f)", b.xMin, b.yMin, b.xMax, b.yMax);
  return buf;
}

// Every text that shows and every button (the rectangle a button listens on) in the tree under
// `o`. The cards are fitted to the whole visible width, so they are left out.
void collectOutside(const platform::DisplayObject& o, const platform::Bounds& safe, const std::string& screen,
                    std::vector<std::string>& out) {
  if (!o.visible || o.alpha <= 0) return;
  const auto* text = platform::as<platform::Text>(&o);
  const bool button = o.touchListener != nullptr;
  if (text || button) {
    const auto b = o.contentBounds();
    constexpr double slack = 1e-9;
    if (b.xMin < safe.xMin - slack || b.yMin < safe.yMin - slack || b.xMax > safe.xMax + slack ||
        b.yMax > safe.yMax + slack)
      out.push_back(screen + ": " + (text ? "\"" + text->text + "\"" : std::string("button")) + " at " + describe(b) +
                    " outside " + describe(safe));
  }
  if (const auto* g = platform::as<platform::Group>(&o))
    for (const auto& c : g->children()) collectOutside(*c, safe, screen, out);
}

class SafeLayout : public ::testing::TestWithParam<Screen> {
 protected:
  SafeLayout() : s({.profile = profileOf(GetParam())}) {}

  // The visible area less the insets, from what the device reports.
  platform::Bounds safe() const {
    const auto e = s.app.device().edges();
    const auto& in = s.app.device().safeInsets();
    return {e.left + in.left, e.top + in.top, e.right - in.right, e.bottom - in.bottom};
  }
  void check(const std::string& screen) {
    s.settle();
    collectOutside(s.app.stage(), safe(), screen, outside);
  }
  void visitAndGoBack(const std::string& button, const std::string& screen) {
    s.press(button);
    check(screen);
    s.press("Back");
    s.settle();
  }

  Session s;
  std::vector<std::string> outside;
};

TEST_P(SafeLayout, EveryTextAndButtonOfEveryScreenLiesInTheSafeArea) {
  s.toTitle();
  check("title");
  for (const char* difficulty : {"Easy", "Medium", "Hard"}) visitAndGoBack(difficulty, difficulty);
  visitAndGoBack("Options", "options");

  s.play("Hard", "6 Tiles Hard");
  check("play");
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "lost"; }, 30000));
  check("lost");
  s.press("Menu");
  s.toTitle();

  s.play("Easy", "6 Tiles Easy");
  s.clearBoard();
  ASSERT_TRUE(s.runner.runUntil([&] { return s.app.scenes().currentOverlay() == "won"; }, 5000));
  check("won");

  std::string report;
  for (const auto& line : outside) report += line + "\n";
  EXPECT_TRUE(outside.empty()) << report;
}

std::vector<Screen> screens() {
  // None, the notched phone of a 600 by 1024 area, status and gesture bars, a deep notch, and
  // rounded corners that take the sides too.
  const char* insets[] = {"0,0,0,0", "44,0,34,0", "24,0,48,0", "90,0,52,0", "20,40,20,40"};
  std::vector<Screen> out;
  for (const auto& d : launcher::deviceTable()) {
    out.push_back({d.name, std::nullopt});
    for (const char* i : insets) out.push_back({d.name, i});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Devices, SafeLayout, ::testing::ValuesIn(screens()), nameOf);

}  // namespace
}  // namespace quilbo
