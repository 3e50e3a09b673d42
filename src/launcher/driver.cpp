#include "launcher/driver.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "launcher/demo.hpp"
#include "launcher/escape.hpp"
#include "launcher/session.hpp"
#include "launcher/window.hpp"
#include "platform/ads.hpp"

namespace launcher {

namespace {

// One command of a script, at its turn. Returns false with `why` when it cannot be carried out.
struct Perform {
  Session& session;
  std::string& why;

  bool operator()(const Wait& c) {
    session.wait(c.ms);
    return true;
  }
  bool operator()(const Frames& c) {
    session.frames(c.count);
    return true;
  }
  bool operator()(const Tap& c) {
    session.runner().tap(c.x, c.y);
    return true;
  }
  bool operator()(const Touch& c) {
    session.runner().touch(c.phase, c.x, c.y, c.id);
    return true;
  }
  bool operator()(const Key& c) {
    session.runner().key(c.name, c.phase);
    return true;
  }
  bool operator()(const AlertPress& c) {
    auto& system = session.app().system();
    if (!system.alertShown()) {
      why = "alert " + c.label + ": no alert is shown";
      return false;
    }
    if (!system.pressAlertButton(c.label)) {
      why = "alert " + c.label + ": the alert has no button " + c.label;
      return false;
    }
    return true;
  }
  bool operator()(const AdClose&) {
    session.app().ads().close();
    return true;
  }
  bool operator()(const Screenshot& c) { return session.screenshot(c.name, why); }
  bool operator()(const Dump& c) { return session.dump(c.name, why); }
};

}  // namespace

std::string pickAssetDir(const std::vector<std::string>& places, std::ostream* err) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const std::string& place : places)
    if (fs::exists(fs::path(place) / "DroidSans-Bold.ttf", ec)) return place;
  if (err) {
    *err << "quilbo: cannot find the game's assets in";
    for (std::size_t i = 0; i < places.size(); ++i) *err << (i ? " or " : " ") << places[i];
    *err << "; playing on without them\n";
  }
  return places.empty() ? "assets" : places.back();
}

std::string assetDir(const char* argv0, std::ostream* err) {
  namespace fs = std::filesystem;
  std::vector<std::string> places;
  std::error_code ec;
  // An installed game keeps its assets beside the program.
  if (argv0) {
    fs::path beside = fs::absolute(argv0, ec).parent_path() / "assets";
    if (!ec) places.push_back(beside.string());
  }
#ifdef QUILBO_ASSET_DIR
  places.emplace_back(QUILBO_ASSET_DIR);
#else
  places.emplace_back("assets");
#endif
  return pickAssetDir(places, err);
}

int runScript(const Options& options, const Script& script, const std::string& assets, std::ostream& err) {
  auto resolved = resolveSettings(script.header, layerOf(options));
  if (!resolved.settings) {
    err << printable(script.file) << ": " << printable(resolved.error) << '\n';
    return 2;
  }
  Session session(*resolved.settings, assets, options.out, options.trace);
  if (!session.error().empty()) {
    err << "quilbo: " << printable(session.error()) << '\n';
    return 2;
  }
  const auto traceLost = [&] {
    err << "quilbo: cannot write the trace " << printable(options.trace)
        << " (is the disk full?); the run stopped at frame " << session.app().frameNumber() << '\n';
    return 3;
  };
  session.start();
  for (const Step& step : script.steps) {
    if (session.exited() || session.traceFailed()) break;
    std::string why;
    if (!std::visit(Perform{session, why}, step.command)) {
      err << printable(script.file) << ':' << step.line << ": " << printable(why) << '\n';
      return 3;
    }
  }
  if (!session.finishTrace()) return traceLost();
  return 0;
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Parsed parsed = parseCommandLine(argc, argv);
  if (!parsed.options) {
    (parsed.exitCode == 0 ? out : err) << parsed.message << '\n';
    return parsed.exitCode;
  }
  const Options& o = *parsed.options;
  const std::string assets = assetDir(argc > 0 ? argv[0] : nullptr, &err);
  if (o.demo) return runDemo(o, assets, out, err);
  if (o.headless) {
    std::error_code ec;
    if (std::filesystem::is_directory(o.script, ec)) {
      err << printable(o.script) << ": is a folder, not a script\n";
      return 2;
    }
    std::ifstream file(o.script, std::ios::binary);
    std::stringstream text;
    if (file) text << file.rdbuf();
    if (!file || file.bad()) {
      err << printable(o.script) << ": cannot read the script\n";
      return 2;
    }
    ParseResult script = parseScript(o.script, text.str());
    if (!script.script) {
      err << script.error << '\n';
      return 2;
    }
    return runScript(o, *script.script, assets, err);
  }
  return runInWindow(o, assets, err);
}

}  // namespace launcher
