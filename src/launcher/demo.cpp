#include "launcher/demo.hpp"

#include <filesystem>
#include <map>
#include <vector>

#include "launcher/session.hpp"
#include "scripts/card.hpp"

namespace launcher {

namespace {

void findCards(platform::DisplayObject& object, std::vector<quilbo::Card*>& cards) {
  if (auto* card = dynamic_cast<quilbo::Card*>(&object)) {
    if (card->visible && !card->isFaceUp) cards.push_back(card);
    return;
  }
  if (auto* group = dynamic_cast<platform::Group*>(&object))
    for (const auto& child : group->children()) findCards(*child, cards);
}

}  // namespace

int runDemo(const Options& options, const std::string& assets, std::ostream& out, std::ostream& err) {
  const std::string dir = options.out == "." ? std::string("demo-out") : options.out;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err << "quilbo: cannot make the demo folder " << dir << ": " << ec.message() << '\n';
    return 2;
  }
  RunSettings settings;
  settings.seed = options.seed.value_or(2026);
  Session session(settings, assets, dir, (std::filesystem::path(dir) / "trace.jsonl").string());
  if (!session.error().empty()) {
    err << "quilbo: " << session.error() << '\n';
    return 2;
  }
  out << "quilbo: playing the demo headless; its pictures and trace go to " << dir << "/" << std::endl;
  session.app().console().setQuiet(true);  // the trace keeps every console line
  std::string why;
  auto shot = [&](const std::string& name) {
    if (!session.screenshot(name, why)) err << "quilbo: " << why << '\n';
  };

  session.start();
  session.wait(3200);  // the splash, then the title screen and its menu
  shot("1-title.png");
  session.runner().tap(300, 392);  // Easy
  session.wait(800);
  shot("2-easy-menu.png");
  session.runner().tap(300, 312);  // 6 Tiles Easy
  session.wait(1800);
  shot("3-advert.png");
  session.wait(3500);  // the advert closes by itself
  shot("4-board.png");

  std::vector<quilbo::Card*> cards;
  findCards(session.app().stage(), cards);
  std::map<int, std::vector<platform::Point>> byAnimal;
  for (auto* card : cards) byAnimal[card->num].push_back(card->localToContent({0, 0}));
  bool first = true;
  for (const auto& [num, points] : byAnimal) {
    if (points.size() != 2) continue;
    session.runner().tap(points[0].x, points[0].y);
    session.wait(700);
    session.runner().tap(points[1].x, points[1].y);
    session.wait(first ? 700 : 1300);
    if (first) {
      shot("5-match.png");
      session.wait(600);
      first = false;
    }
  }
  session.wait(2200);
  shot("6-won.png");
  const double bottom = session.app().device().edges().bottom;
  session.runner().tap(300, bottom - 50);  // Menu
  session.wait(1200);
  shot("7-title-again.png");
  out << "quilbo: the demo is over; see " << dir << "/*.png and " << dir << "/trace.jsonl" << std::endl;
  return 0;
}

}  // namespace launcher
