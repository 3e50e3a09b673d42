#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "launcher/language.hpp"
#include "launcher/script.hpp"
#include "launcher/settings.hpp"
#include "launcher/trace.hpp"
#include "platform/app.hpp"
#include "platform/headless/headless.hpp"

namespace launcher {

// What a scripted run needs from where it runs. Empty members take the desktop's way.
struct ScriptHooks {
  platform::TextMeasurer* measurer = nullptr;  // null: the placeholder measure
  // The length of a sound file in ms, or nothing when it cannot be played; empty: read the WAV
  // files under the asset folder.
  std::function<std::optional<double>(const std::string& file)> soundLength;
  // Writes a `screenshot NAME` / `dump NAME` of the script; false with `why` on failure. NAME is
  // as the script gives it. Empty: the command fails, as there is nowhere to write.
  std::function<bool(platform::App&, const std::string& name, std::string& why)> screenshot;
  std::function<bool(platform::App&, const std::string& name, std::string& why)> dump;
  std::ostream* trace = nullptr;  // where the JSON Lines trace goes; null: no trace
  std::string traceName;          // the trace as named in the line that says it could not be written
  // The system's error (errno) behind a trace that could not be written, for that line; empty or 0:
  // not known.
  std::function<int()> traceError;
  // Where the compiled catalogues are (LANG/LC_MESSAGES/quilbo.mo); empty: every run in English.
  std::string localeDir;
  // The catalogues by language where there is no folder of them (the page); empty: localeDir's.
  CatalogueBytes catalogues;
};

// A script run on the headless backend, a few frames at a time, so that a page can carry it on
// between its own frames. The same script and seed give the same trace however it is divided.
class ScriptRun {
 public:
  // Parses `text` (named `file` in messages) and makes the run with its header lines applied, the
  // headless defaults otherwise (600x1024, no insets, platform desktop), `seed` winning over a
  // `seed` line. On failure: null, with `exitCode` 2 and the message in `error`.
  static std::unique_ptr<ScriptRun> start(const std::string& file, const std::string& text,
                                          std::optional<unsigned> seed, const std::string& assetDir, ScriptHooks hooks,
                                          int& exitCode, std::string& error);
  // The same for a parsed script, with every setting the command line gives winning over the
  // header's.
  static std::unique_ptr<ScriptRun> start(Script script, const Layer& commandLine, const std::string& assetDir,
                                          ScriptHooks hooks, int& exitCode, std::string& error);
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  // Carries the script on for at most `frameBudget` frames (a `wait` or `frames` may be split
  // between calls); false once the run is over. The first call runs start-up, at time 0.
  bool advance(int frameBudget);
  bool over() const { return over_; }
  int exitCode() const { return exitCode_; }           // 0, 2 or 3 as the headless driver exits
  const std::string& error() const { return error_; }  // the message it would print, empty when none
  // Why the run plays in English though the script asked for another language; empty when it did not.
  const std::string& languageNotice() const { return languageNotice_; }
  platform::App& app() { return runner_->app(); }

 private:
  ScriptRun(Script script, const RunSettings& settings, const std::string& assetDir, ScriptHooks hooks);
  bool stopped();
  // Runs the frames of the step under way within the budget; true when that step is done.
  bool runFrames(int& budget);
  // Carries out a step that takes no frames; false with `why` when it cannot.
  bool perform(const Command& command, std::string& why);
  bool finish();

  Script script_;
  RunSettings settings_;
  ScriptHooks hooks_;
  std::unique_ptr<platform::headless::Runner> runner_;
  std::unique_ptr<Trace> trace_;
  std::size_t next_ = 0;  // the step to take up next
  // The `wait` or `frames` under way: the time it waits for, or the frames it still has to run.
  std::optional<double> waitUntil_;
  int framesLeft_ = 0;
  bool started_ = false;
  bool over_ = false;
  int exitCode_ = 0;
  std::string error_;
  std::string languageNotice_;
};

// The calendar time the game reads, which is all it seeds from: the seed when given, so that a
// run replays, else now.
long long calendarSeconds(std::optional<unsigned> seed);

// Starts the game in `app` as every run does, in a window, a page or headless: the advert service
// set up as `settings` ask (auto, manual, fail-load, fail-show, silent or off; the load delay),
// then the game's start-up. A trace is attached before: start-up already prints and plays.
void startGame(platform::App& app, const RunSettings& settings);

// A headless runner of the real game with `settings`: the calendar time taken from the seed.
// Start-up is the caller's, with startGame.
std::unique_ptr<platform::headless::Runner> makeRunner(const RunSettings& settings, const std::string& assetDir,
                                                       platform::TextMeasurer* measurer,
                                                       platform::headless::SoundLength soundLength = {});

}  // namespace launcher
