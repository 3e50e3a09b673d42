#include "launcher/session.hpp"

#include <ctime>
#include <filesystem>

#include "config.hpp"
#include "launcher/dump.hpp"
#include "main.hpp"
#include "platform/ads.hpp"

namespace launcher {

Session::Session(const RunSettings& settings, const std::string& assets, std::string outDir,
                 const std::string& tracePath)
    : outDir_(std::move(outDir)), assets_(assets) {
  measurer_ = std::make_unique<platform::sdl::TtfTextMeasurer>(assets);
  platform::headless::Options options;
  options.assetDir = assets;
  // A seed stands in for the calendar time, which is all the game seeds from.
  options.calendarSeconds = settings.seed ? static_cast<long long>(*settings.seed) : std::time(nullptr);
  options.measurer = measurer_.get();
  runner_ = std::make_unique<platform::headless::Runner>(settings.profile, options);
  if (!tracePath.empty()) {
    traceFile_.open(tracePath, std::ios::binary | std::ios::trunc);
    if (!traceFile_) {
      error_ = "cannot write the trace: " + tracePath;
      return;
    }
    trace_ = std::make_unique<Trace>(traceFile_);
    trace_->attach(app());
  }
  configureAds(app(), settings.adsMode, settings.adDelay);
}

Session::~Session() = default;

void Session::start() { quilbo::startup(app()); }

void Session::frames(int count) {
  for (int i = 0; i < count && !exited(); ++i) runner_->step();
}

void Session::wait(double ms) {
  const double until = app().now() + ms - platform::timeTolerance;
  while (app().now() < until && !exited()) runner_->step();
}

bool Session::prepare(const std::string& name, std::string& path, std::string& why) const {
  std::filesystem::path p = std::filesystem::path(outDir_) / name;
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) {
    why = "cannot make the folder " + p.parent_path().string() + ": " + ec.message();
    return false;
  }
  path = p.string();
  return true;
}

bool Session::screenshot(const std::string& name, std::string& why) {
  std::string path;
  // A bare name gets the picture's own extension, so the file opens as what it is.
  const std::string file = std::filesystem::path(name).has_extension() ? name : name + ".png";
  if (!prepare(file, path, why)) return false;
  if (!shots_)
    shots_ = std::make_unique<platform::sdl::Screenshotter>(assets_, quilbo::config::displayProfile().letterbox);
  if (!shots_->save(app().stage(), app().device().visible(), path)) {
    why = "cannot write the screenshot " + path;
    return false;
  }
  return true;
}

bool Session::dump(const std::string& name, std::string& why) {
  std::string path;
  if (!prepare(name, path, why)) return false;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << dumpTree(app()).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  if (!file) {
    why = "cannot write the dump " + path;
    return false;
  }
  return true;
}

void configureAds(platform::App& app, const std::string& mode, double delayMs) {
  using platform::AdMode;
  static const std::pair<const char*, AdMode> modes[] = {
      {"auto", AdMode::automatic},     {"manual", AdMode::manual}, {"fail-load", AdMode::failLoad},
      {"fail-show", AdMode::failShow}, {"silent", AdMode::silent}, {"off", AdMode::off},
  };
  for (const auto& [name, value] : modes)
    if (mode == name) app.ads().setMode(value);
  app.ads().setLoadDelay(delayMs);
}

}  // namespace launcher
