/*
 * Runs a pair-matching board: lays out a shuffled grid of cards, judges them two at a time and
 * decides a win or a loss. create() resets the state, draws the cards and starts the countdown. A
 * card the player turns comes back as an event to onFlippedCard(), which removes a matching pair
 * or turns a mismatch back. The last match and the countdown both end in onGameOver(), which tells
 * a win from a loss by whether liveCards is empty.
 */
#include "scripts/game.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "config.hpp"
#include "ifc/catalogue.hpp"
#include "images/star-sheet.hpp"
#include "platform/scenes.hpp"
#include "scripts/buttonStyle.hpp"
#include "scripts/huds.hpp"
#include "scripts/safeArea.hpp"
#include "shared.hpp"
#include "text.hpp"

namespace quilbo {

using platform::Effect;
using platform::Ref;

void to_json(nlohmann::json& j, const Preset& p) {
  j = {{"images", p.images}, {"rows", p.rows}, {"cols", p.cols}, {"duration", p.duration}};
}

void from_json(const nlohmann::json& j, Preset& p) {
  // A default Preset supplies the value for any key the JSON leaves out, so a partial object still
  // gives a full board.
  Preset d;
  p.images = j.value("images", d.images);
  p.rows = j.value("rows", d.rows);
  p.cols = j.value("cols", d.cols);
  p.duration = j.value("duration", d.duration);
}

int roundedRandom(platform::App& app, double a, double b) {
  const double r = app.random().real();
  // With a = 4, b = 9 and r = 0.3 this is 4 + 1.5 = 5.5, which rounds up to 6. Equal ends give a
  // itself.
  return static_cast<int>(platform::roundHalfUp(a + std::abs((b - a) * r)));
}

Game::Game(platform::App& app) : app_(app) {
  app.random().seed(static_cast<std::uint32_t>(app.backend().calendarSeconds()));
  const auto& e = shared(app).edges;
  // Measured once, when the module loads; fitCells() works from these two values for later boards.
  visibleWidth = e.right - e.left;
  safeVisibleHeight = safeAreaHeight(app);
  onFlippedCard_ = listenFor<FlippedCardEvent>(app, [this](const FlippedCardEvent& ev) { onFlippedCard(ev); });
  onGameOver_ = listenFor<GameOverEvent>(app, [this](const GameOverEvent& ev) { onGameOver(ev); });
  huds(app);

  // The sheet is completed with its file before it is stored, since starSheet points to a const
  // sheet.
  auto sheet = std::make_shared<platform::ImageSheet>(starSheet::getSheet());
  sheet->file = "images/star-sheet.png";
  starSheet = std::move(sheet);
  starSequence.name = "star";
  for (const char* name : {"star-1", "star-2", "star-3", "star-4", "star-5", "star-6"})
    starSequence.frames.push_back(starSheet::getFrameIndex(name).value_or(1));
  starSequence.time = 1000;
  starSequence.loopCount = 0;
}

void Game::fitCells() {
  // Cells are square: the width decides first, and the height takes over if the rows would not
  // fit. With 650 visible, 3 columns give 200; 4 rows then need 800, so a safe height of 950,
  // which leaves 760, cuts the cell to 190. Both counts must be above zero.
  tileWidth = (visibleWidth - 50) / cols;
  tileHeight = tileWidth;
  if (tileHeight * rows > safeVisibleHeight - 190) {
    tileHeight = (safeVisibleHeight - 190) / rows;
    tileWidth = tileHeight;
  }
}

void Game::create(platform::Group* parent, const std::optional<Preset>& preset) {
  // A board that was never destroyed goes first: two boards would share one countdown.
  if (boardLayers) destroy();
  if (preset) {
    rows = preset->rows;
    cols = preset->cols;
    images = preset->images;
    // Must follow rows and cols, which it divides by, and come before drawBoard(), which places
    // the cards by the cell size.
    fitCells();
    duration = preset->duration;
  }
  turnedCount = 0;
  turnedCards.clear();
  liveCards.clear();
  over = false;
  auto& layers = (parent ? *parent : app_.stage()).add<LayerGroup>();
  boardLayers = &layers;
  drawBoard();
  huds(app_).create(layers, duration);
}

void Game::drawBoard() {
  // Centre of the first cell, chosen so that the grid is centred: 3 columns of 200 start 200 left
  // of the middle.
  const double x0 = config::contentWidth / 2 - cols * tileWidth / 2 + tileWidth / 2;
  const double y0 = config::contentHeight / 2 - rows * tileHeight / 2 + tileHeight / 2;

  std::vector<int> pool{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<int> deck;
  // A drawn number leaves the pool, so no picture makes two pairs and equal numbers always mean
  // partners. A 4 by 3 board draws 6 of the 10 numbers.
  for (int pair = 0; pair < rows * cols / 2 && !pool.empty(); ++pair) {
    const int j = roundedRandom(app_, 1, static_cast<double>(pool.size()));
    deck.push_back(pool[j - 1]);
    deck.push_back(pool[j - 1]);
    pool.erase(pool.begin() + (j - 1));
    app_.collect();
  }
  for (int pass = 0; pass < 100; ++pass) {
    for (int n = static_cast<int>(deck.size()); n >= 2; --n) {
      // Used as a 1-based position from 1 to n, hence the n - 1 and j - 1 in the swap.
      const int j = app_.random().whole(n);
      std::swap(deck[n - 1], deck[j - 1]);
    }
  }

  auto& content = *boardLayers->content;
  std::size_t next = 0;
  for (int c = 1; c <= cols; ++c) {
    // Cells are filled column by column until the deck runs out: a 3 by 3 grid has 4 pairs, so its
    // ninth cell stays empty.
    for (int r = 1; r <= rows && next < deck.size(); ++r) {
      auto& card = Card::create(app_, content, x0 + (c - 1) * tileWidth, y0 + (r - 1) * tileHeight, tileWidth - cellGap,
                                tileHeight - cellGap, deck[next++], images);
      liveCards.emplace_back(&card);
    }
  }

  menuButton = ToggleButton::create(
      app_, &content, config::contentWidth / 2, bottomButtonY(app_), tr(app_, "Menu"),
      [this](PushButton&, const platform::TouchEvent&) { onMenu(); }, menuStyle(28, outlineBlack));
}

void Game::onFlippedCard(const FlippedCardEvent& event) {
  // A board has one result: a turn that ends after it was decided is not judged.
  if (over) return;
  // Never null: the turn of a card that left the board before it ended is not delivered.
  Card* card = event.card;
  ++turnedCount;
  turnedCards.emplace_back(card);
  if (turnedCount < 2) return;
  Ref<Card> a = turnedCards[0];
  Ref<Card> b = turnedCards[1];
  // Emptied before the pair is judged, so a third card turned during the pause starts a new pair.
  turnedCards.clear();
  turnedCount = 0;
  if (!a || !b) return;

  if (a->num == b->num) {
    for (Card* c : {a.get(), b.get()}) {
      platform::Tween leave;
      leave.xScale = shrinkScale;
      leave.yScale = shrinkScale;
      leave.alpha = 0.0;
      leave.time = shrinkMs;
      leave.delay = pauseMs;
      leave.onComplete = [](platform::DisplayObject& o) { o.removeSelf(); };
      app_.tweens().toDetached(*c, std::move(leave));
    }
    const double ax = a->x, ay = a->y, bx = b->x, by = b->y;
    const int num = a->num;
    starBurst(ax, ay);
    starBurst(bx, by);
    auto& s = shared(app_);
    if (s.sfxEn) {
      auto it = s.animalSounds.find(num);
      if (it != s.animalSounds.end()) app_.audio().play(it->second);
    }
    // The cards stay on screen for the 500 ms pause and 250 ms shrink, but stop counting as live
    // now, before the game-over check below.
    liveCards.erase(
        std::remove_if(liveCards.begin(), liveCards.end(), [&](const Ref<Card>& c) { return c == a || c == b; }),
        liveCards.end());
    postEvent(app_, ScoreEvent{});
    if (liveCards.empty()) postEvent(app_, GameOverEvent{});
    postEvent(app_, SfxEvent{Sfx::match});
    return;
  }

  // Left to run on past the board: it holds only references that tell when their cards are gone.
  app_.timers().performDetached(pauseMs, [a, b] {
    if (!a || !b) return;  // the board went away meanwhile
    // Silent, or the turn back would reach onFlippedCard() and count as a card the player turned.
    a->flip(true);
    b->flip(true);
  });
}

void Game::starBurst(double x, double y) {
  if (!boardLayers) return;
  auto& content = *boardLayers->content;
  for (int i = 0; i < starsPerBurst; ++i) {
    auto& star = content.add<platform::Sprite>(starSheet, std::vector<platform::SpriteSequence>{starSequence});
    star.setSequence("star");
    star.play();
    star.x = x;
    star.y = y;
    star.name = "starparticle";
    // Whole draws from 4 to 9 become scales of 0.4 to 0.9; a draw of 7 gives 0.7.
    const double s = roundedRandom(app_, 4, 9) / 10.0;
    star.xScale = s;
    star.yScale = s;
    const double d = roundedRandom(app_, 300, 1000);
    const double tx = roundedRandom(app_, x - 190, x + 190);
    const double ty = roundedRandom(app_, y - 190, y + 190);
    platform::Tween flight;
    flight.x = tx;
    flight.y = ty;
    flight.alpha = 0.0;
    flight.time = d;
    flight.easing = platform::easing::outQuad;
    flight.onComplete = [](platform::DisplayObject& o) { o.removeSelf(); };
    app_.tweens().toDetached(star, std::move(flight));
  }
}

void Game::stopCountdown() { huds(app_).destroy(true); }

void Game::onGameOver(const GameOverEvent&) {
  // The last match and the countdown can both post this event; the first one decides the board.
  if (over) return;
  over = true;
  stopCountdown();
  if (liveCards.empty()) {
    // destroy() cancels pending frame calls, so a board removed before this fires shows no win
    // screen.
    app_.frameCalls().after(1.5, [this] {
      postEvent(app_, SfxEvent{Sfx::win});
      app_.scenes().showOverlay(scene::won, Effect::fromTop, 500);
    });
    return;
  }
  postEvent(app_, SfxEvent{Sfx::lose});
  app_.scenes().showOverlay(scene::lost, Effect::fromTop, 500);
}

void Game::onMenu() {
  // Stopped before the scene change, or the countdown could run out and bring up the lost overlay
  // after the player has left.
  stopCountdown();
  postEvent(app_, SfxEvent{Sfx::click});
  app_.scenes().gotoScene(scene::mainScreen, Effect::slideRight, 500);
}

void Game::destroy() {
  // Pending animation and frame calls go before the objects they act on. The grid and preset
  // values stay, for a later create() without a preset.
  app_.tweens().cancelAll();
  app_.frameCalls().cancelAll();
  huds(app_).destroy(false);
  if (boardLayers) boardLayers->removeSelf();
  boardLayers = {};
}

Game& game(platform::App& app) {
  if (auto* g = app.modules().find<Game>()) return *g;
  return app.modules().emplace<Game>(app);
}

}  // namespace quilbo
