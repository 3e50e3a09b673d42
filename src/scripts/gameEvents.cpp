/*
 * Converts the game's typed events to the bus's named fields and back, with one table serving both
 * directions for sound effects, so a new effect needs its row there to be read.
 */
#include "scripts/gameEvents.hpp"

#include <string>
#include <utility>

#include "scripts/card.hpp"

namespace quilbo {

namespace {

constexpr std::pair<Sfx, const char*> sfxNames[] = {
    {Sfx::click, "click"},
    {Sfx::match, "match"},
    {Sfx::win, "win"},
    {Sfx::lose, "lose"},
};

}  // namespace

const char* toString(Sfx sfx) {
  for (const auto& [value, name] : sfxNames)
    if (value == sfx) return name;
  return "";
}

platform::Fields SfxEvent::fields() const { return {{"sfx", std::string(toString(sfx))}}; }

std::optional<SfxEvent> SfxEvent::read(const platform::Event& event) {
  const std::string text = event.text("sfx");
  for (const auto& [value, name] : sfxNames)
    if (text == name) return SfxEvent{value};
  return std::nullopt;
}

// Carried as a reference, not a bare pointer, so read() can find that the card has gone before a
// listener touches it.
platform::Fields FlippedCardEvent::fields() const { return {{"card", platform::Ref<platform::DisplayObject>(card)}}; }

std::optional<FlippedCardEvent> FlippedCardEvent::read(const platform::Event& event) {
  Card* card = event.object<Card>("card");
  if (!card) return std::nullopt;
  return FlippedCardEvent{card};
}

}  // namespace quilbo
