#pragma once

#include "platform/app.hpp"
#include "platform/scenes.hpp"

namespace quilbo {

// The title screen: sky, meadow and logo, with the main menu brought in at every entry.
class MainScreen : public platform::Scene {
 public:
  explicit MainScreen(platform::App& app) : app_(app) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override;
  void willExit() override {}
  void didExit() override {}
  void destroy() override {}

 private:
  platform::App& app_;
};

}  // namespace quilbo
