#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ads.hpp"
#include "platform/headless/headless.hpp"
#include "platform/scenes.hpp"
#include "scripts/card.hpp"
#include "scripts/game.hpp"

namespace quilbo::testing {

struct Setup {
  platform::DeviceProfile profile{};
  // Silent by default, so no advert panel stands in the way of the screens under test.
  platform::AdMode ads = platform::AdMode::silent;
  double adLoadMs = platform::AdService::defaultLoadDelayMs;
};

// One thing that happened, as the game's observers saw it, in order.
struct Entry {
  std::string text;
  int frame;
  double time;
};

// The game launched as it launches for a player, on the virtual clock, with every scene
// request and notification, event, console line, advert call and audio operation recorded
// in one list. Everything is driven through the real scene manager and touch dispatcher.
class Session {
 public:
  explicit Session(Setup setup = {});

  platform::headless::Runner runner;
  platform::App& app;
  std::vector<Entry> log;

  // Runs until no scene effect runs, then one more frame so queued input lands after it.
  void settle();
  // From launch to the title screen with the main menu in place.
  void toTitle();
  // The topmost visible label with this text, or null.
  platform::Text* label(const std::string& text) const;
  // The unselected rectangle (the touch area) and the selected one of the button labelled so.
  platform::Rect* unselRect(const std::string& text) const;
  platform::Rect* selRect(const std::string& text) const;
  // Taps the button with this label and runs the frame that delivers the tap.
  void press(const std::string& text);
  void tapAt(double x, double y);
  void openMenu(const std::string& difficulty);
  // From the title screen: a difficulty, then one of its presets, until the play screen is in.
  void play(const std::string& difficulty, const std::string& presetLabel);
  // Turns every pair of the board face up, one pair at a time.
  void clearBoard();
  std::vector<Card*> cards() const;

  std::size_t mark() const { return log.size(); }
  // Entries since `from` whose text starts with one of `prefixes` (all when empty).
  std::vector<std::string> since(std::size_t from, const std::vector<std::string>& prefixes = {}) const;
  int count(const std::string& text, std::size_t from = 0) const;
  // The first entry since `from` that reads exactly `text`, or null.
  const Entry* find(const std::string& text, std::size_t from = 0) const;
  std::size_t indexOf(const std::string& text, std::size_t from = 0) const;
  std::vector<std::string> console(std::size_t from = 0) const;

 private:
  void record(std::string text);
  std::vector<platform::Connection> observing_;  // after the log they write to, so they go first
};

// The title and play screens' backdrop: the sky gradient, then a 768 by 650 picture whose top
// edge lies on the content centre and whose bottom edge is the sky's.
void expectSkyAndGround(const platform::Group& view, const std::string& groundFile);

// The scene requests and clicks since `from`: the steps of a row of the navigation graph.
inline std::vector<std::string> steps(const Session& s, std::size_t from) {
  return s.since(from, {"goto ", "showOverlay ", "hideOverlay ", "remove ", "sfx "});
}

}  // namespace quilbo::testing
