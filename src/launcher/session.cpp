#include "launcher/session.hpp"

#include <algorithm>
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
  for (int i = 0; i < count && !stopped(); ++i) runner_->step();
}

void Session::wait(double ms) {
  const double until = app().now() + ms - platform::timeTolerance;
  while (app().now() < until && !stopped()) runner_->step();
}

namespace {

namespace fs = std::filesystem;

// Where writing to `p` really lands: symbolic links followed, the last one too even when it points
// at nothing yet (opening it would create its target).
fs::path landing(fs::path p, std::error_code& ec) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code missing;  // a path that is not there yet is no link
    if (!fs::is_symlink(fs::symlink_status(p, missing))) break;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) return {};
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  ec.clear();
  return fs::weakly_canonical(p, ec);
}

bool inside(const fs::path& folder, const fs::path& p) {
  auto [f, q] = std::mismatch(folder.begin(), folder.end(), p.begin(), p.end());
  return f == folder.end() && q != p.end();
}

}  // namespace

bool Session::prepare(const std::string& name, std::string& path, std::string& why) const {
  const fs::path p = fs::path(outDir_) / name;
  std::error_code ec;
  fs::create_directories(outDir_, ec);
  const fs::path folder = ec ? fs::path() : fs::canonical(outDir_, ec);
  if (ec) {
    why = "cannot make the folder " + outDir_ + ": " + ec.message();
    return false;
  }
  const auto outside = [&] {
    why = name + ": the path leads outside the output folder " + folder.string();
    return false;
  };
  // Checked before making any folder, so a link cannot get one made elsewhere either.
  if (fs::path parent = landing(p.parent_path(), ec); ec || !inside(folder, parent / p.filename())) return outside();
  fs::create_directories(p.parent_path(), ec);
  if (ec) {
    why = "cannot make the folder " + p.parent_path().string() + ": " + ec.message();
    return false;
  }
  const fs::path real = landing(p, ec);
  if (ec || !inside(folder, real)) return outside();
  path = real.string();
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
