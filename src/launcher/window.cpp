#include "launcher/window.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include <unistd.h>

#include "config.hpp"
#include "launcher/demo.hpp"
#include "launcher/recorder.hpp"
#include "launcher/scriptrun.hpp"
#include "launcher/trace.hpp"
#include "main.hpp"
#include "platform/sdl/window.hpp"

namespace launcher {

namespace {

// Whether `path` could be written, found out without creating, emptying or removing anything: the
// recording is opened only once a window shows, so a run that cannot show one leaves it as it was.
bool writable(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status)) return !std::filesystem::is_directory(status) && access(path.c_str(), W_OK) == 0;
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  return std::filesystem::is_directory(folder, ec) && access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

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
  std::ofstream recordFile;
  std::unique_ptr<Recorder> recorder;
  platform::Connection recording;
  if (!record.empty() && !writable(record)) {
    err << "quilbo: cannot write the recording: " << record << '\n';
    return 2;
  }
  bool recordFailed = false;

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
    if (recorder && !recordFile && !app.exitRequested()) app.system().requestExit();
  };
  int code = platform::sdl::runWindow(w, [&](platform::App& app) {
    started = true;
    for (const std::string& message : early) err << "quilbo: " << message << '\n';
    early.clear();
    if (trace) trace->attach(app);
    if (!record.empty()) {
      recordFile.open(record, std::ios::binary | std::ios::trunc);
      if (!recordFile) {
        err << "quilbo: cannot write the recording: " << record << '\n';
        recordFailed = true;
        app.system().requestExit();
        return;
      }
      recorder = std::make_unique<Recorder>(recordFile, app.device().profile(), seed);
      recording = app.observeInput([&](const platform::Input& input) { recorder->input(input, app.frameNumber()); });
    }
    configureAds(app, settings.adsMode, settings.adDelay);
    quilbo::startup(app);
  });
  if (recorder && !recordFile) {
    err << "quilbo: cannot write the recording " << record << " (is the disk full?); the game stopped\n";
    return 3;
  }
  if (recorder) recorder->finish();
  if (recorder && o.bugReport)
    err << "quilbo: the game was recorded for a bug report in " << record
        << " (quilbo --headless --script FILE replays it)\n";
  if (recordFailed) return 2;
  if (trace && !trace->flush()) {
    err << "quilbo: cannot write the trace " << o.trace << " (is the disk full?); the game stopped\n";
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
