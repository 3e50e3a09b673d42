#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/app.hpp"
#include "platform/assembly.hpp"
#include "platform/history.hpp"
#include "platform/report.hpp"

namespace platform::headless {

// The length in ms of a sound file as the game names it, or nothing when it cannot be played.
using SoundLength = std::function<std::optional<double>(const std::string& file)>;

// Records the latest audio operations (all of them after keepWholeLog()) and reports each sound's real length from its
// WAV header (or from `soundLength` when given), so channels stay busy exactly as long as they would on a speaker. A
// sound file that is missing or broken is reported once, as a speaker's mixer would.
class AudioRecorder : public AudioDevice {
 public:
  AudioRecorder(std::string assetDir, Reporter& reporter, SoundLength soundLength = {})
      : assetDir_(std::move(assetDir)), reporter_(reporter), soundLength_(std::move(soundLength)) {}
  std::optional<double> load(int soundId, const std::string& file, bool stream) override;
  void play(int channel, int soundId, int loops, double fadeInMs) override;
  void pause(int channel) override;
  void resume(int channel) override;
  const std::vector<AudioOp>& ops() const { return ops_.entries(); }
  void keepWholeLog() { ops_.keepWhole(); }

 private:
  std::string assetDir_;
  Reporter& reporter_;
  SoundLength soundLength_;
  std::vector<std::string> files_;
  History<AudioOp> ops_;
};

struct Options {
  // Where "images/...", "sounds/..." and fonts are found. Without one (engine tests) no file is
  // looked at, so none is reported missing.
  std::string assetDir{};
  long long calendarSeconds = 0;     // what the game reads as the calendar time
  TextMeasurer* measurer = nullptr;  // null: the placeholder measure
  Reporter::Sink report{};           // bad files; standard error when empty
  // Where sound lengths come from when the WAV files are not at hand (a browser fetches
  // compressed copies); empty: read the WAV files, reporting bad ones.
  SoundLength soundLength{};
};

class Backend : public platform::Backend {
 public:
  explicit Backend(Options options);
  AudioDevice& audioDevice() override { return audio_; }
  TextMeasurer& textMeasurer() override { return options_.measurer ? *options_.measurer : placeholder_; }
  long long calendarSeconds() override { return options_.calendarSeconds; }
  // Nothing is drawn, so this is where the images and fonts the stage shows are first looked at.
  void collect(const Stage& stage) override;
  AudioRecorder& recorder() { return audio_; }

 private:
  void checkImage(const std::string& file);
  Options options_;
  Reporter reporter_;
  std::set<std::string> checkedImages_;
  std::set<std::string> measuredFonts_;
  AudioRecorder audio_;
  PlaceholderTextMeasurer placeholder_;
};

// Drives an application on a virtual clock at exactly 30 frames per second: frame n runs at
// n * 1000 / 30 ms. Whatever runs before the first step (start-up) runs at time 0. The frames go
// through the same loop as a window's, on a clock that moves only when the runner steps, and
// straight to the next frame's time; nothing is drawn, and the game asking to exit stops
// nothing (the caller decides).
class Runner {
 public:
  explicit Runner(DeviceProfile profile = {}, Options options = {});
  ~Runner();
  Runner(const Runner&) = delete;  // the application holds on to the backend
  Runner& operator=(const Runner&) = delete;
  App& app() { return *run_.app; }
  Backend& backend() { return backend_; }

  // Runs n frames.
  void step(int frames = 1);
  // Runs whole frames until at least `ms` of game time has passed since the call.
  void runFor(double ms);
  // Runs frames until `until()` holds or `maxFrames` have run; returns whether it held.
  bool runUntil(const std::function<bool()>& until, int maxFrames = 30 * 600);

  // Input is delivered in the next frame that runs.
  void touch(TouchPhase phase, double x, double y, int id = 1);
  void tap(double x, double y, int id = 1);
  void key(const std::string& name, KeyPhase phase);
  // Every engine log and the audio recorder keep all their entries from now on, for a test
  // that reads them from the start; otherwise each keeps only its latest entries.
  void keepWholeLogs();
  // Called after each frame (for pictures, traces).
  void setAfterFrame(std::function<void(App&)> hook) { afterFrame_ = std::move(hook); }

 private:
  class VirtualHost;

  Backend backend_;
  std::function<void(App&)> afterFrame_;
  Assembly<VirtualHost> run_;
};

}  // namespace platform::headless
