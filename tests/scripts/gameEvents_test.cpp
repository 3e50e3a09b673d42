#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.hpp"
#include "scripts/card.hpp"
#include "scripts/gameEvents.hpp"

namespace quilbo {
namespace {

// The bus as the trace sees it: each post's name and its one string field, if any.
struct Heard {
  std::string name;
  std::string sfx;
  bool operator==(const Heard&) const = default;
};

class GameEventsTest : public ::testing::Test {
 protected:
  GameEventsTest() : app(runner.app()) {
    observing = app.events().observe([this](const platform::Event& e) { posted.push_back({e.name, e.text("sfx")}); });
  }
  platform::headless::Runner runner;
  platform::App& app;
  std::vector<Heard> posted;
  platform::Connection observing;
};

// The names and fields are the ones traces have always shown; each reads back as posted.
TEST_F(GameEventsTest, EachEventPostsItsTracedNameAndReadsBack) {
  std::vector<Sfx> sfx;
  int scores = 0;
  int overs = 0;
  const auto a = listenFor<SfxEvent>(app, [&](const SfxEvent& e) { sfx.push_back(e.sfx); });
  const auto b = listenFor<ScoreEvent>(app, [&](const ScoreEvent&) { ++scores; });
  const auto c = listenFor<GameOverEvent>(app, [&](const GameOverEvent&) { ++overs; });
  for (Sfx s : {Sfx::click, Sfx::match, Sfx::win, Sfx::lose}) postEvent(app, SfxEvent{s});
  postEvent(app, ScoreEvent{});
  postEvent(app, GameOverEvent{});
  EXPECT_EQ(posted, (std::vector<Heard>{{"onSFX", "click"},
                                        {"onSFX", "match"},
                                        {"onSFX", "win"},
                                        {"onSFX", "lose"},
                                        {"onScore", ""},
                                        {"onGameOver", ""}}));
  EXPECT_EQ(sfx, (std::vector<Sfx>{Sfx::click, Sfx::match, Sfx::win, Sfx::lose}));
  EXPECT_EQ(scores, 1);
  EXPECT_EQ(overs, 1);
}

// A post that does not make its event reaches no typed listener: an effect the game lacks, a
// missing field, a card that has left the board.
TEST_F(GameEventsTest, APostThatDoesNotReadIsNotDelivered) {
  int sfxHeard = 0;
  std::vector<Card*> cards;
  const auto a = listenFor<SfxEvent>(app, [&](const SfxEvent&) { ++sfxHeard; });
  const auto b = listenFor<FlippedCardEvent>(app, [&](const FlippedCardEvent& e) { cards.push_back(e.card); });
  app.events().post("onSFX", {{"sfx", std::string("boom")}});
  app.events().post("onSFX");
  app.events().post("onSFX", {{"sfx", 1.0}});
  EXPECT_EQ(sfxHeard, 0);

  auto& card = app.stage().add<Card>(app, 3);
  postEvent(app, FlippedCardEvent{&card});
  ASSERT_EQ(cards, std::vector<Card*>{&card});
  app.events().post("onFlippedCard",
                    {{"card", platform::Ref<platform::DisplayObject>(&app.stage().add<platform::Rect>(1, 1))}});
  card.removeSelf();
  postEvent(app, FlippedCardEvent{&card});
  EXPECT_EQ(cards, std::vector<Card*>{&card}) << "a rectangle, then a removed card, are not heard";
}

}  // namespace
}  // namespace quilbo
