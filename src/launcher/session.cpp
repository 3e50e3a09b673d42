/*
 * Runs the real game headless under the control of code, with text measured by the SDL measurer
 * and an optional trace whose file is committed only after the trace has flushed without a fault.
 */
#include "launcher/session.hpp"

#include "launcher/escape.hpp"
#include "launcher/scriptrun.hpp"

namespace launcher {

Session::Session(const RunSettings& settings, const std::string& assets, std::string outDir,
                 const std::string& tracePath)
    : settings_(settings),
      measurer_(std::make_unique<platform::sdl::TtfTextMeasurer>(assets)),
      runner_(makeRunner(settings, assets, measurer_.get())),
      out_(std::move(outDir), assets) {
  if (!tracePath.empty()) {
    if (!traceFile_.open(tracePath)) {
      error_ = "cannot write the trace " + shortened(tracePath, maxEchoedName) + writeFault(traceFile_.error());
      // trace_ stays null, but the runner is already made, so app() still works; the caller has to
      // look at error().
      return;
    }
    trace_ = std::make_unique<Trace>(traceFile_.stream());
    trace_->attach(app());
  }
}

Session::~Session() {
  // What ran is traced whole; a trace that failed is left out, the file before it kept.
  if (traceFile_.isOpen() && trace_->flush()) traceFile_.commit();
}

bool Session::finishTrace() {
  if (!trace_) return true;
  if (!trace_->flush()) return false;
  return !traceFile_.isOpen() || traceFile_.commit();
}

void Session::start() { startGame(app(), settings_); }

void Session::frames(int count) {
  for (int i = 0; i < count && !stopped(); ++i) runner_->step();
}

void Session::wait(double ms) {
  // The same reckoning as a script's wait, tolerance included, so both end on the same frame.
  const double until = app().now() + ms - platform::timeTolerance;
  while (app().now() < until && !stopped()) runner_->step();
}

}  // namespace launcher
