#pragma once

#include "platform/app.hpp"
#include "platform/scenes.hpp"
#include "scripts/game.hpp"

namespace quilbo {

// The play screen: one board on the play background; every entry is a fresh game.
class PlayGUI : public platform::Scene {
 public:
  // Used when the scene is entered without a board.
  static Preset defaultPreset() { return Preset{.images = "farm", .rows = 4, .cols = 3, .duration = 30}; }

  explicit PlayGUI(platform::App& app) : app_(app) {}
  // params: {"board": preset}, or nothing.
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override;
  void willExit() override;
  void didExit() override;
  void destroy() override {}

 private:
  platform::App& app_;
};

}  // namespace quilbo
