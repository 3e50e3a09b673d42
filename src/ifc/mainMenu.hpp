#pragma once

#include "platform/app.hpp"
#include "platform/scenes.hpp"

namespace quilbo {

// "Easy", "Medium", "Hard" and "Options" over the title screen.
class MainMenu : public platform::Scene {
 public:
  explicit MainMenu(platform::App& app) : app_(app) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override {}
  void willExit() override {}
  void didExit() override {}
  void destroy() override {}

 private:
  platform::App& app_;
};

}  // namespace quilbo
