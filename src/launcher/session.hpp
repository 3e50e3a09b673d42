#pragma once

#include <memory>
#include <string>

#include "launcher/atomicfile.hpp"
#include "launcher/outputs.hpp"
#include "launcher/settings.hpp"
#include "launcher/trace.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/measurer.hpp"

namespace launcher {

// One headless run of the real game driven from code (the demo, tests): the runner, its trace,
// its pictures. Scripts run on ScriptRun.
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
  // Writes out the rest of the trace and puts it in place; false when that fails, leaving the file
  // that was there before. A session that ends without it puts a trace in place all the same,
  // unless the trace failed.
  bool finishTrace();
  // The system's error behind a trace that failed; 0 when none is known.
  int traceError() const { return traceFile_.error(); }
  // Both stop early when the game asks to end or the trace fails.
  void frames(int count);
  void wait(double ms);
  // Write under the output folder, as OutputFolder does.
  bool screenshot(const std::string& name, std::string& why) { return out_.screenshot(app(), name, why); }
  bool dump(const std::string& name, std::string& why) { return out_.dump(app(), name, why); }

 private:
  bool stopped() { return exited() || traceFailed(); }
  RunSettings settings_;
  std::string error_;
  std::unique_ptr<platform::sdl::TtfTextMeasurer> measurer_;
  std::unique_ptr<platform::headless::Runner> runner_;
  OutputFile traceFile_;
  std::unique_ptr<Trace> trace_;
  OutputFolder out_;
};

}  // namespace launcher
