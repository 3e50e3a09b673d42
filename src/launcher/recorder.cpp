#include "launcher/recorder.hpp"

#include <cmath>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

#include "config.hpp"
#include "launcher/demo.hpp"
#include "launcher/session.hpp"
#include "launcher/trace.hpp"
#include "main.hpp"
#include "platform/sdl/window.hpp"

namespace launcher {

namespace {

// Exact enough to replay: whole numbers plainly, others with every digit that round-trips.
std::string num(double v) {
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return nlohmann::json(v).dump();
}

std::string profileHeader(const platform::DeviceProfile& p) {
  std::string h = "visible " + num(p.screenWidth) + "x" + num(p.screenHeight) + "\n";
  const auto& i = p.insets;
  if (i.top != 0 || i.left != 0 || i.bottom != 0 || i.right != 0)
    h += "insets " + num(i.top) + "," + num(i.left) + "," + num(i.bottom) + "," + num(i.right) + "\n";
  if (p.platform == "Android") h += "platform android\n";
  if (p.platform == "iOS") h += "platform ios\n";
  if (p.apiLevel) h += "api-level " + std::to_string(*p.apiLevel) + "\n";
  return h;
}

}  // namespace

Recorder::Recorder(std::ostream& out, const platform::DeviceProfile& profile, unsigned seed) : out_(out) {
  out_ << "# Recorded in the window; replay with: quilbo --headless --script FILE\n";
  out_ << "seed " << seed << "\n" << profileHeader(profile);
}

void Recorder::catchUp(int uptoFrame) {
  if (uptoFrame > written_) out_ << "frames " << (uptoFrame - written_) << "\n";
  written_ = std::max(written_, uptoFrame);
}

void Recorder::input(const platform::Input& input, int frame) {
  // Queued input is delivered in the next frame the replay runs.
  catchUp(frame - 1);
  if (const auto* t = std::get_if<platform::TouchInput>(&input)) {
    out_ << "touch " << platform::toString(t->phase) << " " << num(t->x) << " " << num(t->y) << " " << t->id << "\n";
  } else if (const auto* k = std::get_if<platform::KeyEvent>(&input)) {
    out_ << "key " << k->keyName << " " << platform::toString(k->phase) << "\n";
  }
}

void Recorder::finish() {
  catchUp(last_);
  out_.flush();
}

int runInWindow(const Options& o, const std::string& assets, std::ostream& err) {
  Layer cli{o.device, o.visible, o.insets, o.platform, o.apiLevel, o.ads, o.adDelay, o.seed};
  auto resolved = resolveSettings({}, cli);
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
  w.calendarSeconds = seed;
  // A device or a visible size asked for shapes the window; the rest of the profile comes along.
  if (o.device || o.visible) w.aspect = settings.profile.screenWidth / settings.profile.screenHeight;
  w.adjustProfile = [&settings](platform::DeviceProfile& p) {
    p.platform = settings.profile.platform;
    p.apiLevel = settings.profile.apiLevel;
    p.insets = settings.profile.insets;
  };
  w.afterFrame = [&](platform::App& app) {
    if (recorder) recorder->frameRan(app.frameNumber());
  };
  int code = platform::sdl::runWindow(w, [&](platform::App& app) {
    if (trace) trace->attach(app);
    if (recordFile.is_open()) {
      recorder = std::make_unique<Recorder>(recordFile, app.device().profile(), seed);
      app.setInputObserver([&](const platform::Input& input) { recorder->input(input, app.frameNumber()); });
    }
    configureAds(app, settings.adsMode, settings.adDelay);
    quilbo::startup(app);
  });
  if (recorder) recorder->finish();
  if (code != 0 && !recorder && !trace) {
    // No window could open (a server, a container): show the game another way.
    err << "quilbo: no window could be opened here; playing the demo headless instead\n";
    Options demo = o;
    demo.demo = true;
    return runDemo(demo, assets, std::cout, err);
  }
  return code;
}

}  // namespace launcher
