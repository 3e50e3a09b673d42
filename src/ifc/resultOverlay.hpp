#pragma once

#include <string>

#include "platform/app.hpp"
#include "platform/scenes.hpp"

namespace quilbo {

// What tells the won overlay from the lost one.
struct ResultLook {
  std::string title;
  platform::Color fill;
  platform::Color highlight;
  platform::Color shadow;
};
const ResultLook& wonLook();
const ResultLook& lostLook();

// Dims the board and announces the end of the game, with a way back to the title screen.
class ResultOverlay : public platform::Scene {
 public:
  static constexpr double dimFrom = 0.3;
  static constexpr double dimTo = 0.8;
  static constexpr double dimInMs = 500;
  static constexpr double dimOutMs = 300;

  ResultOverlay(platform::App& app, ResultLook look) : app_(app), look_(std::move(look)) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override;
  void didEnter() override {}
  void willExit() override;
  void didExit() override {}
  void destroy() override;

  platform::Ref<platform::Rect> dim;

 private:
  platform::App& app_;
  ResultLook look_;
};

}  // namespace quilbo
