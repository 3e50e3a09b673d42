#pragma once

#include "platform/app.hpp"
#include "platform/scenes.hpp"

namespace quilbo {

// The opening picture: leaves for the title screen after a while or at the first lifted touch.
class Splash : public platform::Scene {
 public:
  static constexpr double showMs = 2000;
  static constexpr double fadeMs = 500;

  explicit Splash(platform::App& app) : app_(app) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override {}
  void willExit() override {}
  void didExit() override {}
  void destroy() override;

 private:
  void leave();
  platform::App& app_;
  platform::TimerHandle timer_;
};

}  // namespace quilbo
