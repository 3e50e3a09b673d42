#pragma once

#include <string>

#include "platform/display.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"

namespace sdltest {

// The first visible text that reads `label`, searched depth first, or null.
inline const platform::Text* findText(const platform::DisplayObject& o, const std::string& label) {
  if (auto* text = platform::as<platform::Text>(&o))
    return text->text == label && text->worldVisible() ? text : nullptr;
  if (auto* group = platform::as<platform::Group>(&o)) {
    for (const auto& child : group->children())
      if (const platform::Text* found = findText(*child, label)) return found;
  }
  return nullptr;
}

// Runs until `scene` shows with `overlay` and no transition, then three frames more so what came
// in stands still; false when it never did within 20 s.
inline bool settleOn(platform::headless::Runner& runner, const std::string& scene, const std::string& overlay) {
  const bool reached = runner.runUntil(
      [&] {
        auto& s = runner.app().scenes();
        return s.currentScene() == scene && s.currentOverlay() == overlay && !s.transitioning();
      },
      30 * 20);
  runner.step(3);
  return reached;
}

// Taps the middle of the text that reads `label`; false when none shows.
inline bool tapText(platform::headless::Runner& runner, const std::string& label) {
  const platform::Text* text = findText(runner.app().stage(), label);
  if (!text) return false;
  const platform::Bounds b = text->contentBounds();
  runner.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  return true;
}

}  // namespace sdltest
