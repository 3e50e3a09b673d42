#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "launcher/options.hpp"
#include "launcher/trace.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/measurer.hpp"
#include "platform/sdl/screenshot.hpp"

namespace launcher {

// One headless run of the real game: the runner, its trace, its pictures.
class Session {
 public:
  Session(const RunSettings& settings, const std::string& assets, std::string outDir, const std::string& tracePath);
  ~Session();
  // Empty when the session could start; otherwise why not.
  const std::string& error() const { return error_; }

  platform::App& app() { return runner_->app(); }
  platform::headless::Runner& runner() { return *runner_; }
  // Runs start-up at time 0.
  void start();
  bool exited() { return app().exitRequested(); }
  // True once the trace could not be written; the run stops there.
  bool traceFailed() const { return trace_ && trace_->failed(); }
  // Writes out the rest of the trace; false when that fails.
  bool finishTrace() { return !trace_ || trace_->flush(); }
  // Both stop early when the game asks to end or the trace fails.
  void frames(int count);
  void wait(double ms);
  // Write under the output folder; false with `why` when the file cannot be written or its path,
  // symbolic links followed, leads outside the folder. A screenshot named without an extension is
  // written with ".png" added.
  bool screenshot(const std::string& name, std::string& why);
  bool dump(const std::string& name, std::string& why);

 private:
  bool prepare(const std::string& name, std::string& path, std::string& why) const;
  bool stopped() { return exited() || traceFailed(); }
  std::string outDir_;
  std::string error_;
  std::unique_ptr<platform::sdl::TtfTextMeasurer> measurer_;
  std::unique_ptr<platform::headless::Runner> runner_;
  std::ofstream traceFile_;
  std::unique_ptr<Trace> trace_;
  std::unique_ptr<platform::sdl::Screenshotter> shots_;
  std::string assets_;
};

// The advert service's behaviour for a run: auto, manual, fail-load, fail-show, silent or off.
void configureAds(platform::App& app, const std::string& mode, double delayMs);

}  // namespace launcher
