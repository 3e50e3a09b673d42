#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ifc/catalogue.hpp"
#include "main.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"
#include "scripts/card.hpp"
#include "scripts/game.hpp"
#include "scripts/huds.hpp"
#include "scripts/sound.hpp"
#include "scripts/toggleButtonClass.hpp"
#include "shared.hpp"

namespace quilbo::testing {

// A screen whose letterboxed visible area is exactly `width` by `height` content units.
inline platform::DeviceProfile screen(double width, double height, platform::Insets insets = {}) {
  platform::DeviceProfile p;
  p.screenWidth = width;
  p.screenHeight = height;
  p.insets = insets;
  return p;
}

struct Posted {
  std::string name;
  std::string sfx;
  int frame;
  double time;
};

// A headless application with the modules a board needs loaded as start-up loads them, small
// stand-ins for the scenes the board asks for, and a record of every event and scene request.
class Harness {
 public:
  explicit Harness(platform::DeviceProfile profile = {}, long long calendarSeconds = 1700000000)
      : runner(std::move(profile), {.assetDir = QUILBO_ASSET_DIR, .calendarSeconds = calendarSeconds}),
        app(runner.app()) {
    runner.keepWholeLogs();  // tests read the logs from the start
    app.console().setQuiet(true);
    setFonts(app);
    loadPushButtonClass(app);
    loadToggleButtonClass(app);
    sound(app);
    loadAnimalSounds(app);
    sound(app).init();
    for (const char* name : {scene::splash, scene::mainScreen, scene::won, scene::lost})
      app.scenes().add(name, [] { return std::make_unique<platform::Scene>(); });
    app.scenes().add("play", [this] { return std::make_unique<PlayScene>(app); });
    observing.push_back(app.scenes().observe([this](const platform::SceneOp& op) {
      if (op.op == platform::SceneOpKind::notify) return;
      sceneOps.push_back(op);
      trace.push_back(std::string(platform::toString(op.op)) + ":" + op.name);
    }));
    observing.push_back(app.events().observe([this](const platform::Event& e) {
      posted.push_back({e.name, e.text("sfx"), app.frameNumber(), e.time});
      trace.push_back(e.name == "onSFX" ? "onSFX:" + e.text("sfx") : e.name);
    }));
    observing.push_back(app.audio().observe([this](const platform::AudioOp& op) {
      if (op.op == "play") trace.push_back("play:" + op.file);
    }));
  }

  // Stands in for the play screen: the board lives in its view from creation until it is about to go.
  struct PlayScene : platform::Scene {
    explicit PlayScene(platform::App& a) : app(a) {}
    void create(const platform::SceneParams& params) override {
      game(app).create(&view(),
                       params.contains("board") ? std::optional<Preset>(params["board"].get<Preset>()) : std::nullopt);
    }
    void willExit() override { game(app).destroy(); }
    void didExit() override { app.scenes().removeScene("play"); }
    platform::App& app;
  };

  platform::headless::Runner runner;
  platform::App& app;
  std::vector<Posted> posted;
  std::vector<platform::SceneOp> sceneOps;
  std::vector<std::string> trace;               // events, scene requests and sounds played, in order
  std::vector<platform::Connection> observing;  // after what they write to, so they go first

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& p : posted) out.push_back(p.name == "onSFX" ? "onSFX:" + p.sfx : p.name);
    return out;
  }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& p : posted) n += (p.name == "onSFX" ? "onSFX:" + p.sfx : p.name) == name;
    return n;
  }
  std::vector<std::string> requests() const {
    std::vector<std::string> out;
    for (const auto& op : sceneOps) out.push_back(std::string(platform::toString(op.op)) + ":" + op.name);
    return out;
  }

  // The centre of an object on screen, where a finger would touch it.
  static platform::Point centre(const platform::DisplayObject& o) {
    const auto b = o.contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
  }
  void tap(const platform::DisplayObject& o, int id = 1) {
    const auto c = centre(o);
    runner.tap(c.x, c.y, id);
  }
  std::vector<platform::AudioOp> plays() const {
    std::vector<platform::AudioOp> out;
    for (const auto& op : app.audio().log())
      if (op.op == "play") out.push_back(op);
    return out;
  }
};

// The board sizes of the three menus with their durations in seconds.
struct MenuPreset {
  int rows, cols, easy, medium, hard;
};
inline constexpr MenuPreset kMenuPresets[] = {
    {3, 2, 120, 30, 15}, {4, 2, 180, 40, 20}, {4, 3, 240, 50, 25}, {4, 4, 300, 80, 40}, {5, 4, 360, 110, 55}};

// The other card still in play with the same animal as `c`.
inline Card* partnerOf(const Game& g, const Card* c) {
  for (const auto& r : g.liveCards)
    if (r && r.get() != c && r->num == c->num) return r.get();
  return nullptr;
}

// Every direct child of `group` that is a card.
inline std::vector<Card*> cardsIn(const platform::Group& group) {
  std::vector<Card*> out;
  for (const auto& c : group.children())
    if (auto* card = dynamic_cast<Card*>(c.get())) out.push_back(card);
  return out;
}

}  // namespace quilbo::testing
