#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app.hpp"
#include "scripts/card.hpp"
#include "scripts/gameEvents.hpp"
#include "scripts/layers.hpp"
#include "scripts/toggleButtonClass.hpp"

namespace quilbo {

class Huds;

// What a board is made of; rows times cols is even and at most 20, duration whole seconds.
struct Preset {
  std::string images = "farm";
  int rows = 4;
  int cols = 3;
  int duration = 60;
  friend bool operator==(const Preset&, const Preset&) = default;
};
void to_json(nlohmann::json& j, const Preset& p);
void from_json(const nlohmann::json& j, Preset& p);

// A whole number from a to b: the two ends come up half as often as each value between them.
int roundedRandom(platform::App& app, double a, double b);

// The board: one at a time, its state kept from one board to the next.
class Game {
 public:
  static constexpr double cellGap = 6;
  static constexpr double pauseMs = 500;  // face up before a pair leaves or turns back
  static constexpr double shrinkMs = 250;
  static constexpr double shrinkScale = 0.05;
  static constexpr int starsPerBurst = 16;

  // Loading the module: seed, screen measures, the two listeners for the whole run, the star resources.
  explicit Game(platform::App& app);

  // parent null: the root of the display tree. Without a preset the state is used as it is.
  void create(platform::Group* parent = nullptr, const std::optional<Preset>& preset = std::nullopt);
  void destroy();
  void drawBoard();
  void onFlippedCard(const FlippedCardEvent& event);
  void starBurst(double x, double y);

  int rows = 4;
  int cols = 3;
  std::string images = "farm";
  int duration = 60;
  double tileWidth = 200;
  double tileHeight = 200;
  platform::Ref<LayerGroup> boardLayers;
  std::vector<platform::Ref<Card>> liveCards;
  std::vector<platform::Ref<Card>> turnedCards;
  int turnedCount = 0;
  bool over = false;  // from the first onGameOver until the next create

  double visibleWidth = 0;
  double safeVisibleHeight = 0;
  std::shared_ptr<const platform::ImageSheet> starSheet;
  platform::SpriteSequence starSequence;
  std::weak_ptr<ToggleButton> menuButton;  // owned by its display objects

 private:
  void fitCells();
  void onGameOver(const GameOverEvent& event);
  void onMenu();
  void stopCountdown();
  platform::App& app_;
  platform::Connection onFlippedCard_;
  platform::Connection onGameOver_;
};

// The board module, loaded when first asked for (the play screen's first creation).
Game& game(platform::App& app);

}  // namespace quilbo
