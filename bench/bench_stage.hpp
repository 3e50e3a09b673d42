// What the game benchmarks (and the long-session test) share: finding a button by its label, the
// board's pairs, a whole game.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"
#include "scripts/game.hpp"

namespace quilbo::bench {

inline const platform::Text* findLabel(const platform::DisplayObject& o, const std::string& label) {
  if (!o.visible) return nullptr;
  if (auto* text = platform::as<platform::Text>(&o)) return text->text == label ? text : nullptr;
  if (auto* group = platform::as<platform::Group>(&o)) {
    for (const auto& child : group->children())
      if (const platform::Text* found = findLabel(*child, label)) return found;
  }
  return nullptr;
}

// Taps the button labelled `label`; false when there is none on screen.
inline bool tapLabel(platform::headless::Runner& runner, const std::string& label) {
  const platform::Text* text = findLabel(runner.app().stage(), label);
  if (!text) return false;
  platform::Point c = text->localToContent({0, 0});
  runner.tap(c.x, c.y);
  runner.step();
  return true;
}

// Runs until the scene manager rests on `scene` with `overlay` (empty: none).
inline bool settle(platform::headless::Runner& runner, const std::string& scene, const std::string& overlay) {
  auto& scenes = runner.app().scenes();
  return runner.runUntil(
      [&] { return scenes.currentScene() == scene && scenes.currentOverlay() == overlay && !scenes.transitioning(); },
      30 * 30);
}

// The live cards by animal.
inline std::map<int, std::vector<platform::Ref<Card>>> pairs(platform::App& app) {
  std::map<int, std::vector<platform::Ref<Card>>> out;
  for (const auto& card : game(app).liveCards)
    if (card) out[card->num].push_back(card);
  return out;
}

// From the title screen: "Easy", `board`, every pair by touch, "Menu" back to the title (no
// advert on screen). Empty when it went as a player would see it, else what went wrong.
inline std::string playGame(platform::headless::Runner& runner, const std::string& board) {
  if (!settle(runner, "mainScreen", "mainMenu")) return "no title screen";
  if (!tapLabel(runner, "Easy") || !settle(runner, "mainScreen", "easyMenu")) return "no easy menu";
  if (!tapLabel(runner, board) || !settle(runner, "playGUI", "")) return "no board";
  for (auto& [num, cards] : pairs(runner.app())) {
    for (auto& card : cards) {
      if (!card) continue;
      platform::Point c = card->localToContent({0, 0});
      runner.tap(c.x, c.y);
    }
    runner.step();
    runner.runFor(600);  // both turns end and the pair is judged
  }
  if (!settle(runner, "playGUI", "won")) return "not won";
  if (!tapLabel(runner, "Menu") || !settle(runner, "mainScreen", "mainMenu")) return "not back at the title";
  return "";
}

}  // namespace quilbo::bench
