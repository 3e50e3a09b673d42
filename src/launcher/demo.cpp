#include "launcher/demo.hpp"

#include <filesystem>
#include <map>
#include <variant>
#include <vector>

#include "launcher/atomicfile.hpp"
#include "launcher/driver.hpp"
#include "launcher/escape.hpp"
#include "launcher/language.hpp"
#include "launcher/session.hpp"
#include "launcher/trace.hpp"

namespace launcher {

namespace {

// The cards lying face down, found by the fields a card shows in the dump: its number and side.
void findCards(const platform::DisplayObject& object, std::map<int, std::vector<platform::Point>>& byAnimal) {
  const std::vector<platform::Field> fields = object.fields();
  // These point into the local fields vector, which must therefore stay alive and unchanged until
  // they have been read.
  const long long* num = nullptr;
  const bool* faceUp = nullptr;
  for (const auto& field : fields) {
    if (field.name == "num") num = std::get_if<long long>(&field.value);
    if (field.name == "isFaceUp") faceUp = std::get_if<bool>(&field.value);
  }
  if (num && faceUp) {
    if (object.visible && !*faceUp) byAnimal[static_cast<int>(*num)].push_back(object.localToContent({0, 0}));
    // An object with both fields counts as a card even when hidden or face up, and its children
    // are not searched.
    return;
  }
  if (const auto* group = platform::as<platform::Group>(&object))
    for (const auto& child : group->children()) findCards(*child, byAnimal);
}

}  // namespace

int runDemo(const Options& options, const std::string& assets, std::ostream& out, std::ostream& err) {
  const std::string dir = options.out == "." ? std::string("demo-out") : options.out;
  OutputFile::removeOnSignals();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // An output that cannot be written ends the demo with 3, as it ends a script's run.
  if (ec) {
    err << "quilbo: cannot make the demo folder " << echoedName(dir) << ": " << ec.message() << '\n';
    return 3;
  }
  RunSettings settings;
  settings.seed = options.seed.value_or(2026);
  const std::string tracePath = (std::filesystem::path(dir) / "trace.jsonl").string();
  Session session(settings, assets, dir, tracePath);
  if (!session.error().empty()) {
    err << "quilbo: " << printable(session.error()) << '\n';
    return 3;
  }
  out << "quilbo: playing the demo headless; its pictures and trace go to " << dir << "/" << std::endl;
  session.app().console().setQuiet(true);  // the trace keeps every console line
  std::string why;
  // The demo stops at a picture that cannot be written, as a script's run does.
  auto shot = [&](const std::string& name) {
    if (session.screenshot(name, why)) return true;
    err << "quilbo: " << printable(why) << '\n';
    return false;
  };

  const std::string notice = useLanguage(session.app(), localeDir(assets), options.lang.value_or(""));
  if (!notice.empty()) err << "quilbo: " << notice << '\n';
  session.start();
  session.wait(3200);  // the splash, then the title screen and its menu
  if (!shot("1-title.png")) return 3;
  session.runner().tap(300, 392);  // Easy
  session.wait(800);
  if (!shot("2-easy-menu.png")) return 3;
  session.runner().tap(300, 312);  // 6 Tiles Easy
  session.wait(1800);
  if (!shot("3-advert.png")) return 3;
  session.wait(3500);  // the advert closes by itself
  if (!shot("4-board.png")) return 3;

  std::map<int, std::vector<platform::Point>> byAnimal;
  findCards(session.app().stage(), byAnimal);
  bool first = true;
  for (const auto& [num, points] : byAnimal) {
    if (points.size() != 2) continue;
    session.runner().tap(points[0].x, points[0].y);
    session.wait(700);
    session.runner().tap(points[1].x, points[1].y);
    session.wait(first ? 700 : 1300);
    if (first) {
      if (!shot("5-match.png")) return 3;
      session.wait(600);
      first = false;
    }
  }
  session.wait(2200);
  if (!shot("6-won.png")) return 3;
  const double bottom = session.app().device().edges().bottom;
  session.runner().tap(300, bottom - 50);  // Menu
  session.wait(1200);
  if (!shot("7-title-again.png")) return 3;
  if (!session.finishTrace()) {
    err << "quilbo: cannot write the trace " << echoedName(tracePath) << writeFault(session.traceError()) << '\n';
    return 3;
  }
  out << "quilbo: the demo is over; see " << dir << "/*.png and " << dir << "/trace.jsonl" << std::endl;
  return 0;
}

}  // namespace launcher
