#include "launcher/window.hpp"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "config.hpp"
#include "launcher/demo.hpp"
#include "launcher/recorder.hpp"
#include "launcher/scriptrun.hpp"
#include "launcher/trace.hpp"
#include "main.hpp"
#include "platform/sdl/window.hpp"

namespace launcher {

int runInWindow(const Options& o, const std::string& assets, std::ostream& err) {
  auto resolved = resolveSettings({}, layerOf(o));
  if (!resolved.settings) {
    err << "quilbo: " << resolved.error << '\n';
    return 2;
  }
  const RunSettings settings = *resolved.settings;
  const unsigned seed = settings.seed.value_or(static_cast<unsigned>(std::time(nullptr)));

  std::ofstream traceFile;
  std::unique_ptr<Trace> trace;
  if (!o.trace.empty()) {
    traceFile.open(o.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      err << "quilbo: cannot write the trace: " << o.trace << '\n';
      return 2;
    }
    trace = std::make_unique<Trace>(traceFile);
  }
  std::ofstream recordFile;
  std::unique_ptr<Recorder> recorder;
  platform::Connection recording;
  if (!o.record.empty()) {
    recordFile.open(o.record, std::ios::binary | std::ios::trunc);
    if (!recordFile) {
      err << "quilbo: cannot write the recording: " << o.record << '\n';
      return 2;
    }
  }

  platform::sdl::WindowOptions w;
  w.assetDir = assets;
  w.title = quilbo::config::displayProfile().displayName;
  w.fullscreen = o.fullscreen;
  // Standard error, never the game's console: that one goes into traces.
  if (o.verbose) w.verbose = [&err](const std::string& message) { err << "quilbo: " << message << '\n'; };
  w.letterbox = quilbo::config::displayProfile().letterbox;
  w.calendarSeconds = seed;
  // A device or a visible size asked for shapes the window; the rest of the profile comes along.
  if (o.device || o.visible) w.aspect = settings.profile.screenWidth / settings.profile.screenHeight;
  w.adjustProfile = [&settings](platform::DeviceProfile& p) {
    p.platform = settings.profile.platform;
    p.apiLevel = settings.profile.apiLevel;
    p.insets = settings.profile.insets;
    // The recording writes these as people read them; the run uses the same numbers, so its
    // replay lays out alike.
    roundForScript(p);
  };
  // What goes wrong before the game starts is why no window shows; later problems are told as
  // they come.
  bool started = false;
  std::vector<std::string> early;
  w.report = [&](const std::string& message) {
    if (started) {
      err << "quilbo: " << message << '\n';
    } else {
      early.push_back(message);
    }
  };
  w.requireVisibleDriver = true;
  w.afterFrame = [&](platform::App& app) {
    if (recorder) recorder->frameRan(app.frameNumber());
    if (trace && trace->failed() && !app.exitRequested()) app.system().requestExit();
  };
  int code = platform::sdl::runWindow(w, [&](platform::App& app) {
    started = true;
    for (const std::string& message : early) err << "quilbo: " << message << '\n';
    early.clear();
    if (trace) trace->attach(app);
    if (recordFile.is_open()) {
      recorder = std::make_unique<Recorder>(recordFile, app.device().profile(), seed);
      recording = app.observeInput([&](const platform::Input& input) { recorder->input(input, app.frameNumber()); });
    }
    configureAds(app, settings.adsMode, settings.adDelay);
    quilbo::startup(app);
  });
  if (recorder) recorder->finish();
  if (trace && !trace->flush()) {
    err << "quilbo: cannot write the trace " << o.trace << " (is the disk full?); the game stopped\n";
    return 3;
  }
  if (started || code == 0) return code;
  for (std::size_t i = 0; i + 1 < early.size(); ++i) err << "quilbo: " << early[i] << '\n';
  const std::string why = "quilbo: " + (early.empty() ? std::string("no window could be opened") : early.back());
  if (!o.record.empty() || o.fullscreen) {
    // Both only mean something in a window.
    err << why << "; " << (o.record.empty() ? "--fullscreen" : "--record") << " needs a window\n";
    if (recordFile.is_open()) {
      recordFile.close();
      std::error_code ec;
      std::filesystem::remove(o.record, ec);
    }
    return 2;
  }
  if (trace) {
    err << why << '\n';
    return code;
  }
  // A server, a container: show the game another way.
  err << why << "; playing the demo headless instead\n";
  Options demo = o;
  demo.demo = true;
  return runDemo(demo, assets, std::cout, err);
}

}  // namespace launcher
