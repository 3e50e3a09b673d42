/*
 * Plays a parsed script against the real game on a headless runner, a slice of frames at a time.
 * Both start overloads lead to the private constructor, which builds the runner, sets the language
 * and attaches the trace. From then on advance alternates between runFrames, which spends the
 * budget on the wait or frames step under way, and the next step, which goes through perform when
 * it takes no frames. Progress is kept in next_, waitUntil_ and framesLeft_, so a step can be
 * split between calls. Session shares startGame and makeRunner.
 */
#include "launcher/scriptrun.hpp"

#include <ctime>
#include <utility>
#include <variant>

#include "launcher/escape.hpp"
#include "launcher/language.hpp"
#include "main.hpp"
#include "platform/ads.hpp"

namespace launcher {

// Presence decides, not the value: a seed of 0 gives calendar time 0 rather than the current time.
long long calendarSeconds(std::optional<unsigned> seed) {
  return seed ? static_cast<long long>(*seed) : static_cast<long long>(std::time(nullptr));
}

void startGame(platform::App& app, const RunSettings& settings) {
  using platform::AdMode;
  static const std::pair<const char*, AdMode> modes[] = {
      {"auto", AdMode::automatic},     {"manual", AdMode::manual}, {"fail-load", AdMode::failLoad},
      {"fail-show", AdMode::failShow}, {"silent", AdMode::silent}, {"off", AdMode::off},
  };
  // The names are the six that parseAdsMode lets through; a name without a row here would leave
  // the mode as it was, with no fault raised.
  for (const auto& [name, value] : modes)
    if (settings.adsMode == name) app.ads().setMode(value);
  app.ads().setLoadDelay(settings.adDelay);
  quilbo::startup(app);
}

std::unique_ptr<platform::headless::Runner> makeRunner(const RunSettings& settings, const std::string& assetDir,
                                                       platform::TextMeasurer* measurer,
                                                       platform::headless::SoundLength soundLength) {
  platform::headless::Options options;
  options.assetDir = assetDir;
  options.calendarSeconds = calendarSeconds(settings.seed);
  options.measurer = measurer;
  options.soundLength = std::move(soundLength);
  return std::make_unique<platform::headless::Runner>(settings.profile, options);
}

std::unique_ptr<ScriptRun> ScriptRun::start(const std::string& file, const std::string& text,
                                            std::optional<unsigned> seed, const std::string& assetDir,
                                            ScriptHooks hooks, int& exitCode, std::string& error) {
  ParseResult parsed = parseScript(file, text);
  if (!parsed.script) {
    exitCode = 2;
    error = parsed.error;
    return nullptr;
  }
  Layer overrides;
  // Only the seed is set in this layer, so the header, then the defaults, decide the rest.
  overrides.seed = seed;
  return start(std::move(*parsed.script), overrides, assetDir, std::move(hooks), exitCode, error);
}

std::unique_ptr<ScriptRun> ScriptRun::start(Script script, const Layer& commandLine, const std::string& assetDir,
                                            ScriptHooks hooks, int& exitCode, std::string& error) {
  const Resolved resolved = resolveSettings(script.header, commandLine);
  if (!resolved.settings) {
    exitCode = 2;
    error = echoedName(script.file) + ": " + printable(resolved.error);
    return nullptr;
  }
  exitCode = 0;
  error.clear();
  return std::unique_ptr<ScriptRun>(new ScriptRun(std::move(script), *resolved.settings, assetDir, std::move(hooks)));
}

ScriptRun::ScriptRun(Script script, const RunSettings& settings, const std::string& assetDir, ScriptHooks hooks)
    : script_(std::move(script)), settings_(settings), hooks_(std::move(hooks)) {
  // Reads hooks_ and not the parameter, which the initialiser list has already moved from.
  runner_ = makeRunner(settings, assetDir, hooks_.measurer, hooks_.soundLength);
  // English unless the script or the command line names a language: a trace never depends on
  // the machine's locale.
  languageNotice_ = hooks_.catalogues ? useLanguage(app(), hooks_.catalogues, settings.lang)
                                      : useLanguage(app(), hooks_.localeDir, settings.lang);
  if (hooks_.trace) {
    trace_ = std::make_unique<Trace>(*hooks_.trace);
    trace_->attach(app());
  }
}

ScriptRun::~ScriptRun() = default;

bool ScriptRun::stopped() { return app().exitRequested() || (trace_ && trace_->failed()); }

// The budget is shared by the steps of one advance call. With a budget of 10, "frames 4" leaves 6,
// and a "frames 8" after it runs those 6 and keeps framesLeft_ at 2 for the next call.
bool ScriptRun::runFrames(int& budget) {
  if (waitUntil_) {
    // The end of the step is tested before the budget, so a step that uses up the last frame
    // counts as done, and steps after it that take no frames still run in the same call.
    while (app().now() < *waitUntil_ && !stopped()) {
      if (budget <= 0) return false;
      runner_->step();
      --budget;
    }
    waitUntil_.reset();
    return true;
  }
  while (framesLeft_ > 0 && !stopped()) {
    if (budget <= 0) return false;
    runner_->step();
    --budget;
    --framesLeft_;
  }
  framesLeft_ = 0;
  return true;
}

bool ScriptRun::advance(int frameBudget) {
  if (over_) return false;
  if (!started_) {
    started_ = true;
    startGame(app(), settings_);
  }
  int budget = frameBudget;
  for (;;) {
    if (!runFrames(budget)) return true;
    // Looked at before a step is taken, so no further step runs once the game has asked to exit or
    // the trace has failed.
    if (stopped() || next_ == script_.steps.size()) return finish();
    const Step& step = script_.steps[next_++];
    if (const auto* wait = std::get_if<Wait>(&step.command)) {
      // Counted from the time reached now; the tolerance keeps a rounding error from costing an
      // extra frame.
      waitUntil_ = app().now() + wait->ms - platform::timeTolerance;
      continue;
    }
    if (const auto* frames = std::get_if<Frames>(&step.command)) {
      framesLeft_ = frames->count;
      continue;
    }
    std::string why;
    if (!perform(step.command, why)) {
      // Pushes out the records of what ran before the fault. The outcome is not looked at, as the
      // step's own fault is the one reported.
      if (hooks_.trace) hooks_.trace->flush();
      over_ = true;
      exitCode_ = 3;
      error_ = echoedName(script_.file) + ':' + std::to_string(step.line) + ": " + printable(why);
      return false;
    }
  }
}

// Returns false in every case so that advance can pass it on. The flush also reports a write that
// failed earlier, so a run that stopped because of its trace gets exit code 3 here.
bool ScriptRun::finish() {
  over_ = true;
  if (trace_ && !trace_->flush()) {
    exitCode_ = 3;
    const int why = hooks_.traceError ? hooks_.traceError() : 0;
    error_ = "quilbo: cannot write the trace" + (hooks_.traceName.empty() ? "" : " " + printable(hooks_.traceName)) +
             writeFault(why) + "; the run stopped at frame " + std::to_string(app().frameNumber());
  }
  return false;
}

namespace {

// One command that takes no frames, at its turn.
struct Perform {
  platform::headless::Runner& runner;
  const ScriptHooks& hooks;
  std::string& why;

  // advance handles waits and frames itself; these two only give std::visit an overload for each
  // alternative.
  bool operator()(const Wait&) const { return true; }
  bool operator()(const Frames&) const { return true; }
  bool operator()(const Tap& c) const {
    runner.tap(c.x, c.y);
    return true;
  }
  bool operator()(const Touch& c) const {
    runner.touch(c.phase, c.x, c.y, c.id);
    return true;
  }
  bool operator()(const Key& c) const {
    runner.key(c.name, c.phase);
    return true;
  }
  bool operator()(const AlertPress& c) const {
    auto& system = runner.app().system();
    if (!system.alertShown()) {
      why = "alert " + shortened(c.label) + ": no alert is shown";
      return false;
    }
    if (!system.pressAlertButton(c.label)) {
      why = "alert " + shortened(c.label) + ": the alert has no button " + shortened(c.label);
      return false;
    }
    return true;
  }
  bool operator()(const AdClose&) const {
    runner.app().ads().close();
    return true;
  }
  bool operator()(const Screenshot& c) const { return write(hooks.screenshot, "screenshot", c.name); }
  bool operator()(const Dump& c) const { return write(hooks.dump, "dump", c.name); }

  bool write(const std::function<bool(platform::App&, const std::string&, std::string&)>& hook, const char* command,
             const std::string& name) const {
    if (hook) return hook(runner.app(), name, why);
    why = std::string(command) + " " + name + ": this run has nowhere to write it";
    return false;
  }
};

}  // namespace

bool ScriptRun::perform(const Command& command, std::string& why) {
  return std::visit(Perform{*runner_, hooks_, why}, command);
}

}  // namespace launcher
