#include "launcher/window.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "config.hpp"
#include "launcher/atomicfile.hpp"
#include "launcher/demo.hpp"
#include "launcher/escape.hpp"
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

  // Both outputs go in place only as the game ends well (see OutputFile); a run that shows no
  // window, or fails to write them, leaves what was at their paths.
  OutputFile traceFile;
  std::unique_ptr<Trace> trace;
  if (!o.trace.empty()) {
    if (const int why = OutputFile::probe(o.trace)) {
      err << "quilbo: cannot write the trace " << echoedName(o.trace) << writeFault(why) << '\n';
      return 2;
    }
    trace = std::make_unique<Trace>(traceFile.stream());  // opened once the window shows
  }
  std::string record = o.record;
  if (o.bugReport) {
    const std::string folder = stateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    std::error_code ec;
    if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec)) {
      err << "quilbo: --bug-report: cannot make the folder for the recording"
          << (folder.empty() ? std::string(" (no HOME)") : ": " + folder) << '\n';
      return 2;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    record = bugReportFile(folder, local);
  }
  OutputFile recordFile;
  std::unique_ptr<Recorder> recorder;
  platform::Connection recording;
  // Found out without making anything: the outputs are opened only once a window shows, so a run
  // that cannot show one leaves their paths as they were.
  if (const int why = record.empty() ? 0 : OutputFile::probe(record)) {
    err << "quilbo: cannot write the recording " << echoedName(record) << writeFault(why) << '\n';
    return 2;
  }
  bool outputFailed = false;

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
    // Each frame's records go out with it: a full disk stops the game at once rather than at the
    // end of an afternoon, and a killed game keeps its trace up to the frame it was in.
    if (trace && !trace->flush() && !app.exitRequested()) app.system().requestExit();
    // The recording likewise: its lines are flushed as they are written, so a failed one shows at once.
    if (recorder && !recordFile.stream() && !app.exitRequested()) app.system().requestExit();
  };
  int code = platform::sdl::runWindow(w, [&](platform::App& app) {
    started = true;
    for (const std::string& message : early) err << "quilbo: " << message << '\n';
    early.clear();
    if (trace && !traceFile.open(o.trace)) {
      err << "quilbo: cannot write the trace " << echoedName(o.trace) << writeFault(traceFile.error()) << '\n';
      outputFailed = true;
      app.system().requestExit();
      return;
    }
    if (trace) trace->attach(app);
    if (!record.empty()) {
      if (!recordFile.open(record)) {
        err << "quilbo: cannot write the recording " << echoedName(record) << writeFault(recordFile.error()) << '\n';
        outputFailed = true;
        app.system().requestExit();
        return;
      }
      recorder = std::make_unique<Recorder>(recordFile.stream(), app.device().profile(), seed);
      recording = app.observeInput([&](const platform::Input& input) { recorder->input(input, app.frameNumber()); });
    }
    configureAds(app, settings.adsMode, settings.adDelay);
    quilbo::startup(app);
  });
  if (recorder) recorder->finish();
  if (recorder && !recordFile.commit()) {
    err << "quilbo: cannot write the recording " << echoedName(record) << writeFault(recordFile.error())
        << "; the game stopped\n";
    return 3;
  }
  if (recorder && o.bugReport)
    err << "quilbo: the game was recorded for a bug report in " << echoedName(record)
        << " (quilbo --headless --script FILE replays it)\n";
  if (outputFailed) return 2;
  if (trace && started && !(trace->flush() && traceFile.commit())) {
    err << "quilbo: cannot write the trace " << echoedName(o.trace) << writeFault(traceFile.error())
        << "; the game stopped\n";
    return 3;
  }
  if (started || code == 0) return code;
  for (std::size_t i = 0; i + 1 < early.size(); ++i) err << "quilbo: " << early[i] << '\n';
  const std::string why = "quilbo: " + (early.empty() ? std::string("no window could be opened") : early.back());
  if (!record.empty() || o.fullscreen) {
    // They only mean something in a window.
    const char* option = o.bugReport ? "--bug-report" : !o.record.empty() ? "--record" : "--fullscreen";
    err << why << "; " << option << " needs a window\n";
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
