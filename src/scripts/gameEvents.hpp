#pragma once

#include <optional>
#include <utility>

#include "platform/app.hpp"
#include "platform/events.hpp"

namespace quilbo {

class Card;

// The game's events, one struct each: its name as traces show it and its fields as members, so a
// poster and its listeners cannot disagree on either. The bus underneath still carries names and
// field maps; only these structs read and write them.

// The sound effects the sound module plays.
enum class Sfx { click, match, win, lose };
// As events and the module's table name them: "click", "match", "win", "lose".
const char* toString(Sfx sfx);

// Play an effect.
struct SfxEvent {
  static constexpr const char* name = "onSFX";
  Sfx sfx = Sfx::click;
  platform::Fields fields() const;
  // Null for an effect the game does not have.
  static std::optional<SfxEvent> read(const platform::Event& event);
};

// A card has finished turning face up or down (a silent turn posts nothing).
struct FlippedCardEvent {
  static constexpr const char* name = "onFlippedCard";
  Card* card = nullptr;
  platform::Fields fields() const;
  // Null once the card has left the board: its turn is not judged.
  static std::optional<FlippedCardEvent> read(const platform::Event& event);
};

// A pair was matched.
struct ScoreEvent {
  static constexpr const char* name = "onScore";
  platform::Fields fields() const { return {}; }
  static std::optional<ScoreEvent> read(const platform::Event&) { return ScoreEvent{}; }
};

// The board is decided: every pair matched, or the countdown ran out.
struct GameOverEvent {
  static constexpr const char* name = "onGameOver";
  platform::Fields fields() const { return {}; }
  static std::optional<GameOverEvent> read(const platform::Event&) { return GameOverEvent{}; }
};

template <class E>
void postEvent(platform::App& app, const E& event) {
  app.events().post(E::name, event.fields());
}

// `handler` hears each post of E that reads as one; a post that does not is not delivered.
template <class E, class Handler>
[[nodiscard]] platform::Connection listenFor(platform::App& app, Handler handler) {
  return app.events().listen(E::name, [handler = std::move(handler)](const platform::Event& event) {
    if (auto typed = E::read(event)) handler(*typed);
  });
}

}  // namespace quilbo
