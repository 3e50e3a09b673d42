#pragma once

#include "platform/app.hpp"
#include "scripts/layers.hpp"

namespace quilbo {

// The match counter and the countdown above the board; one pair of them at a time.
class Huds {
 public:
  static constexpr double textSize = 40;
  static constexpr double tickMs = 1000;

  explicit Huds(platform::App& app);

  // Texts in the overlay layer of `layers`; the countdown starts at once.
  void create(LayerGroup& layers, int duration);
  // stopOnly: stop the countdown and leave the texts counting; otherwise remove everything.
  void destroy(bool stopOnly = false);

  platform::Ref<platform::Text> matchesText;
  int currentScore = 0;
  platform::Ref<platform::Text> timeLeftText;
  int remainingTime = 0;
  platform::TimerHandle lastTimer;

  double safeVisibleHeight() const { return safeVisibleHeight_; }
  double textY() const;

 private:
  void tick();
  void show();
  platform::App& app_;
  double safeVisibleHeight_;
  platform::Ref<LayerGroup> layers_;
  platform::Connection onScore_;
};

Huds& huds(platform::App& app);

}  // namespace quilbo
