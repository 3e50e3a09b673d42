#include "launcher/window.hpp"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "config.hpp"
#include "launcher/atomicfile.hpp"
#include "launcher/demo.hpp"
#include "launcher/driver.hpp"
#include "launcher/escape.hpp"
#include "launcher/language.hpp"
#include "launcher/recorder.hpp"
#include "launcher/scriptrun.hpp"
#include "launcher/trace.hpp"
#include "platform/sdl/window.hpp"

namespace launcher {

namespace {

// One run in a window, from checking its outputs to telling how it ended. Both outputs go in place
// only as the game ends well (see OutputFile); a run that shows no window, or fails to write them,
// leaves what was at their paths.
class WindowRun {
 public:
  WindowRun(const Options& o, const std::string& assets, const RunSettings& settings, std::ostream& err)
      : o_(o),
        assets_(assets),
        settings_(settings),
        err_(err),
        seed_(settings.seed.value_or(static_cast<unsigned>(std::time(nullptr)))) {}
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  // Found out without making anything but the bug report's folder: the outputs are opened only once
  // a window shows, so a run that cannot show one leaves their paths as they were. The exit code on
  // a fault, else 0.
  int checkOutputs();
  platform::sdl::WindowOptions windowOptions();
  // Once the window shows: tells what went wrong on the way, opens the outputs, starts the game.
  void start(platform::App& app);
  // The exit code, with the outputs put in place and what went wrong told.
  int end(int code);

 private:
  bool openOutputs(platform::App& app);
  void afterFrame(platform::App& app);
  std::optional<int> commitOutputs();
  int noWindow(int code);
  void tell(const std::string& message) { err_ << "quilbo: " << message << '\n'; }

  const Options& o_;
  const std::string& assets_;
  const RunSettings settings_;
  std::ostream& err_;
  const unsigned seed_;

  OutputFile traceFile_;
  std::unique_ptr<Trace> trace_;
  std::string record_;
  OutputFile recordFile_;
  std::unique_ptr<Recorder> recorder_;
  platform::Connection recording_;
  bool outputFailed_ = false;

  // What goes wrong before the game starts is why no window shows; later problems are told as
  // they come.
  bool started_ = false;
  std::vector<std::string> early_;
};

int WindowRun::checkOutputs() {
  if (!o_.trace.empty()) {
    if (const int why = OutputFile::probe(o_.trace)) {
      err_ << "quilbo: cannot write the trace " << echoedName(o_.trace) << writeFault(why) << '\n';
      return 2;
    }
    trace_ = std::make_unique<Trace>(traceFile_.stream());  // opened once the window shows
  }
  record_ = o_.record;
  if (o_.bugReport) {
    const std::string folder = stateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    std::error_code ec;
    if (folder.empty() || (std::filesystem::create_directories(folder, ec), ec)) {
      err_ << "quilbo: --bug-report: cannot make the folder for the recording"
           << (folder.empty() ? std::string(" (no HOME)") : ": " + folder) << '\n';
      return 2;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    record_ = bugReportFile(folder, local);
  }
  if (const int why = record_.empty() ? 0 : OutputFile::probe(record_)) {
    err_ << "quilbo: cannot write the recording " << echoedName(record_) << writeFault(why) << '\n';
    return 2;
  }
  return 0;
}

platform::sdl::WindowOptions WindowRun::windowOptions() {
  platform::sdl::WindowOptions w;
  w.assetDir = assets_;
  w.title = quilbo::config::displayProfile().displayName;
  w.fullscreen = o_.fullscreen;
  // Standard error, never the game's console: that one goes into traces.
  if (o_.verbose) w.verbose = [this](const std::string& message) { tell(message); };
  w.letterbox = quilbo::config::displayProfile().letterbox;
  w.calendarSeconds = seed_;
  // A device or a visible size asked for shapes the window; the rest of the profile comes along.
  if (o_.device || o_.visible) w.aspect = settings_.profile.screenWidth / settings_.profile.screenHeight;
  w.adjustProfile = [this](platform::DeviceProfile& p) {
    p.platform = settings_.profile.platform;
    p.apiLevel = settings_.profile.apiLevel;
    p.insets = settings_.profile.insets;
    // The recording writes these as people read them; the run uses the same numbers, so its
    // replay lays out alike.
    roundForScript(p);
  };
  w.report = [this](const std::string& message) {
    if (started_) {
      tell(message);
    } else {
      early_.push_back(message);
    }
  };
  w.requireVisibleDriver = true;
  w.afterFrame = [this](platform::App& app) { afterFrame(app); };
  return w;
}

void WindowRun::start(platform::App& app) {
  started_ = true;
  for (const std::string& message : early_) tell(message);
  early_.clear();
  if (!openOutputs(app)) {
    outputFailed_ = true;
    app.system().requestExit();
    return;
  }
  if (const std::string notice = useLanguage(app, localeDir(assets_), settings_.lang); !notice.empty()) tell(notice);
  startGame(app, settings_);
}

bool WindowRun::openOutputs(platform::App& app) {
  if (trace_ && !traceFile_.open(o_.trace)) {
    err_ << "quilbo: cannot write the trace " << echoedName(o_.trace) << writeFault(traceFile_.error()) << '\n';
    return false;
  }
  if (trace_) trace_->attach(app);
  if (record_.empty()) return true;
  if (!recordFile_.open(record_)) {
    err_ << "quilbo: cannot write the recording " << echoedName(record_) << writeFault(recordFile_.error()) << '\n';
    return false;
  }
  recorder_ = std::make_unique<Recorder>(recordFile_.stream(), app.device().profile(), seed_, settings_.lang);
  recording_ =
      app.observeInput([this, &app](const platform::Input& input) { recorder_->input(input, app.frameNumber()); });
  return true;
}

void WindowRun::afterFrame(platform::App& app) {
  if (recorder_) recorder_->frameRan(app.frameNumber());
  // Each frame's records go out with it: a full disk stops the game at once rather than at the
  // end of an afternoon, and a killed game keeps its trace up to the frame it was in.
  if (trace_ && !trace_->flush() && !app.exitRequested()) app.system().requestExit();
  // The recording likewise: its lines are flushed as they are written, so a failed one shows at once.
  if (recorder_ && !recordFile_.stream() && !app.exitRequested()) app.system().requestExit();
}

int WindowRun::end(int code) {
  if (auto failed = commitOutputs()) return *failed;
  if (started_ || code == 0) return code;
  return noWindow(code);
}

// The exit code when an output failed, else nothing.
std::optional<int> WindowRun::commitOutputs() {
  if (recorder_) recorder_->finish();
  if (recorder_ && !recordFile_.commit()) {
    err_ << "quilbo: cannot write the recording " << echoedName(record_) << writeFault(recordFile_.error())
         << "; the game stopped\n";
    return 3;
  }
  if (recorder_ && o_.bugReport)
    err_ << "quilbo: the game was recorded for a bug report in " << echoedName(record_)
         << " (quilbo --headless --script FILE replays it)\n";
  if (outputFailed_) return 2;
  if (trace_ && started_ && !(trace_->flush() && traceFile_.commit())) {
    err_ << "quilbo: cannot write the trace " << echoedName(o_.trace) << writeFault(traceFile_.error())
         << "; the game stopped\n";
    return 3;
  }
  return std::nullopt;
}

int WindowRun::noWindow(int code) {
  for (std::size_t i = 0; i + 1 < early_.size(); ++i) tell(early_[i]);
  const std::string why = "quilbo: " + (early_.empty() ? std::string("no window could be opened") : early_.back());
  if (!record_.empty() || o_.fullscreen) {
    // They only mean something in a window.
    const char* option = o_.bugReport ? "--bug-report" : !o_.record.empty() ? "--record" : "--fullscreen";
    err_ << why << "; " << option << " needs a window\n";
    return 2;
  }
  if (trace_) {
    err_ << why << '\n';
    return code;
  }
  // A server, a container: show the game another way.
  err_ << why << "; playing the demo headless instead\n";
  Options demo = o_;
  demo.demo = true;
  return runDemo(demo, assets_, std::cout, err_);
}

}  // namespace

int runInWindow(const Options& o, const std::string& assets, std::ostream& err) {
  auto resolved = resolveSettings({}, layerOf(o));
  if (!resolved.settings) {
    err << "quilbo: " << resolved.error << '\n';
    return 2;
  }
  WindowRun run(o, assets, *resolved.settings, err);
  if (const int code = run.checkOutputs()) return code;
  const int code = platform::sdl::runWindow(run.windowOptions(), [&run](platform::App& app) { run.start(app); });
  return run.end(code);
}

}  // namespace launcher
