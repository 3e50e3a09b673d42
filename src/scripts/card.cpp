/*
 * Builds a face-down picture card and turns it over with two chained tweens. A touch on the back
 * starts the turn: the card narrows, the picture is shown or hidden at the narrowest point, and
 * the card widens again. Its side changes when the second tween completes, and unless the turn is
 * silent an event then tells the board.
 */
#include "scripts/card.hpp"

#include <algorithm>
#include <utility>

#include "scripts/gameEvents.hpp"

namespace quilbo {

using platform::DisplayObject;

Card& Card::create(platform::App& app, platform::Group& parent, double x, double y, double width, double height,
                   int num, const std::string& images) {
  auto& card = parent.add<Card>(app, num);
  card.x = x;
  card.y = y;
  auto& b = card.add<platform::Image>("images/tile-back-2.png", width, height);
  const double side = std::min(width, height);
  auto& face = card.add<platform::Image>("images/" + images + "/" + std::to_string(num) + ".png", side, side);
  face.visible = false;
  card.back = &b;
  card.image = &face;
  b.touchHandler = [&card](platform::TouchEvent& e) { return card.touch(e); };
  b.focusable = true;
  return card;
}

bool Card::touch(const platform::TouchEvent& event) {
  // The back stays visible beneath the picture, so these flags are what keep a turning or face-up
  // card from starting another turn.
  if (isFlipping || isFaceUp) return true;
  if (event.phase != platform::TouchPhase::ended) return true;
  // Set here, not in flip(): a silent turn back is guarded by isFaceUp instead, which stays true
  // until that turn ends.
  isFlipping = true;
  flip();
  postEvent(app_, SfxEvent{Sfx::click});
  return true;
}

std::vector<platform::Field> Card::fields() const {
  return {{"num", static_cast<long long>(num)}, {"isFaceUp", isFaceUp}};
}

void Card::flip(bool silent) {
  // Horizontal scale only: the card squashes to its vertical centre line and opens again.
  platform::Tween close;
  close.xScale = edgeOnScale;
  close.time = turnTime;
  close.easing = platform::easing::inCirc;
  close.onComplete = [this, silent](DisplayObject&) {
    if (image) image->visible = !image->visible;
    platform::Tween open;
    open.xScale = 1.0;
    open.time = turnTime;
    open.easing = platform::easing::outCirc;
    open.onComplete = [this, silent](DisplayObject&) {
      isFlipping = false;
      isFaceUp = !isFaceUp;
      if (!silent) postEvent(app_, FlippedCardEvent{this});
    };
    turn_ = app_.tweens().to(*this, std::move(open));
  };
  turn_ = app_.tweens().to(*this, std::move(close));
}

}  // namespace quilbo
