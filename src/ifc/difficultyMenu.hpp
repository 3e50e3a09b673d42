#pragma once

#include <string>
#include <vector>

#include "ifc/catalogue.hpp"
#include "platform/app.hpp"
#include "platform/scenes.hpp"
#include "scripts/game.hpp"
#include "text.hpp"

namespace quilbo {

enum class Difficulty { easy, medium, hard };

// Every difficulty in the main menu's order: the name on its button and its boards' labels,
// and the name of the scene with its boards.
struct DifficultyNames {
  Difficulty difficulty;
  const char* name;
  const char* menu;
};
inline constexpr DifficultyNames difficulties[] = {
    {Difficulty::easy, N_("Easy"), scene::easyMenu},
    {Difficulty::medium, N_("Medium"), scene::mediumMenu},
    {Difficulty::hard, N_("Hard"), scene::hardMenu},
};
const DifficultyNames& namesOf(Difficulty difficulty);

// The five boards of a difficulty, smallest first, built afresh on each call.
std::vector<Preset> presets(Difficulty difficulty);
// "12 Tiles Hard" and the like, in the run's language.
std::string presetLabel(platform::App& app, const Preset& preset, Difficulty difficulty);
// The scene's name: scene::easyMenu, scene::mediumMenu or scene::hardMenu.
inline const char* menuName(Difficulty difficulty) { return namesOf(difficulty).menu; }

// One difficulty's five boards and "Back", over the title screen.
class DifficultyMenu : public platform::Scene {
 public:
  DifficultyMenu(platform::App& app, Difficulty difficulty) : app_(app), difficulty_(difficulty) {}
  void create(const platform::SceneParams& params) override;
  void willEnter() override {}
  void didEnter() override {}
  void willExit() override {}
  void didExit() override {}
  void destroy() override {}

 private:
  void onBack();
  platform::App& app_;
  Difficulty difficulty_;
};

}  // namespace quilbo
