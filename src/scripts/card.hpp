#pragma once

#include <string>
#include <vector>

#include "platform/app.hpp"

namespace quilbo {

// One picture card: a group at the card's centre holding the back and, above it, the face.
class Card : public platform::Group {
 public:
  static constexpr double turnTime = 250;  // each half of a turn, ms
  static constexpr double edgeOnScale = 0.05;

  // Builds the card in `parent`, centred at (x, y), face down.
  static Card& create(platform::App& app, platform::Group& parent, double x, double y, double width, double height,
                      int num, const std::string& images);

  Card(platform::App& app, int num) : num(num), app_(app) {}

  int num;
  bool isFlipping = false;
  bool isFaceUp = false;
  platform::Ref<platform::Image> back;
  platform::Ref<platform::Image> image;

  // Turns the card over; a silent turn tells nobody when it ends.
  void flip(bool silent = false);

  // Its number and side, for dumps and traces.
  std::vector<platform::Field> fields() const override;

 private:
  bool touch(const platform::TouchEvent& event);
  platform::App& app_;
  platform::TweenHandle turn_;  // its completions hold this card
};

}  // namespace quilbo
