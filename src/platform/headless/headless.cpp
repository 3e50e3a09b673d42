/*
 * Runs an application with no window and no speaker: the runner moves a virtual clock and drives
 * the ordinary loop, while the backend logs audio operations and looks at the files the stage
 * names. A step first moves the host's time to the loop's next due frame, then iterates the loop
 * to run it. The recorder and the image check share the backend's reporter.
 */
#include "platform/headless/headless.hpp"

#include <algorithm>
#include <functional>

#include "platform/loop.hpp"
#include "platform/pictures.hpp"
#include "platform/wav.hpp"

namespace platform::headless {

std::optional<double> AudioRecorder::load(int soundId, const std::string& file, bool stream) {
  // Ids may arrive in any order: loading id 5 first makes six entries, and playing id 3 before it
  // is loaded logs an empty name.
  if (soundId >= static_cast<int>(files_.size())) files_.resize(static_cast<std::size_t>(soundId) + 1);
  files_[static_cast<std::size_t>(soundId)] = file;
  ops_.push(AudioOp{stream ? "loadStream" : "loadSound", 0, file, 0, 0});
  if (soundLength_) return soundLength_(file);
  if (assetDir_.empty()) return wavLengthMs(file);
  const std::string path = assetDir_ + "/" + file;
  WavInfo wav = readWav(path);
  // A problem does not rule out a length: a file cut short is reported and still returns what it
  // can play.
  if (!wav.problem.empty()) reporter_.once("sound:" + path, "cannot load sound " + path + ": " + wav.problem);
  return wav.lengthMs;
}

void AudioRecorder::play(int channel, int soundId, int loops, double fadeInMs) {
  const bool known = soundId >= 0 && soundId < static_cast<int>(files_.size());
  ops_.push(AudioOp{"play", channel, known ? files_[static_cast<std::size_t>(soundId)] : "", loops, fadeInMs});
}

void AudioRecorder::pause(int channel) { ops_.push(AudioOp{"pause", channel, "", 0, 0}); }

void AudioRecorder::resume(int channel) { ops_.push(AudioOp{"resume", channel, "", 0, 0}); }

// Members are built in the order the header declares them, so the reporter and the recorder read
// the stored options, not the moved-from parameter.
Backend::Backend(Options options)
    : options_(std::move(options)),
      reporter_(options_.report),
      audio_(options_.assetDir, reporter_, options_.soundLength) {}

void Backend::checkImage(const std::string& file) {
  // The directory is tested first, so without one no name is marked as checked; after that, a name
  // seen again on a later frame stops at the failed insert.
  if (options_.assetDir.empty() || !checkedImages_.insert(file).second) return;
  const std::string path = options_.assetDir + "/" + file;
  const std::string problem = pngProblem(path);
  if (!problem.empty()) reporter_.once("image:" + path, "cannot load image " + path + ": " + problem);
}

void Backend::collect(const Stage& stage) {
  std::function<void(const DisplayObject&)> walk = [&](const DisplayObject& object) {
    if (const auto* image = as<Image>(&object)) checkImage(image->file);
    if (const auto* sprite = as<Sprite>(&object)) checkImage(sprite->sheet().file);
    // Measuring opens the font, as drawing would, so a bad one is said as a window says it.
    if (const auto* text = as<Text>(&object); text && measuredFonts_.insert(text->font).second)
      textMeasurer().measure(text->font, text->size, "");
    if (const auto* group = as<Group>(&object))
      for (const auto& child : group->children()) walk(*child);
  };
  walk(stage);
}

// The runner's clock: it moves only when the runner steps. Input goes into the application
// directly, so there is nothing to poll; there is no output, so no draw list is ever made.
class Runner::VirtualHost final : public Host {
 public:
  void poll(Loop&) override {}
  double realMs() override { return now_; }
  // Time never goes back: a wake time already past leaves the clock where it is.
  void sleepUntil(double ms) override { now_ = std::max(now_, ms); }
  std::optional<Letterbox> output() override { return std::nullopt; }
  void present(const DrawList&) override {}
  bool stopRequested() const override { return false; }

 private:
  double now_ = 0;
};

Runner::Runner(DeviceProfile profile, Options options) : backend_(std::move(options)) {
  // The hook is read at each frame, so one set after construction still runs. Capturing `this`
  // holds because a runner can be neither copied nor moved.
  LoopOptions loop{.endsOnExitRequest = false, .afterFrame = [this](App& app) {
                     if (afterFrame_) afterFrame_(app);
                   }};
  // No start-up here: that is the caller's, before the first step.
  run_ = assemble(backend_, {.profile = std::move(profile), .loop = std::move(loop)},
                  [] { return std::make_unique<VirtualHost>(); });
}

Runner::~Runner() = default;

void Runner::keepWholeLogs() {
  app().audio().keepWholeLog();
  app().console().keepWholeLog();
  app().system().keepWholeLog();
  backend_.recorder().keepWholeLog();
}

void Runner::step(int frames) {
  // Each pass wakes exactly when the next frame is due, so it runs that one frame.
  for (int i = 0; i < frames; ++i) {
    run_.host->sleepUntil(run_.loop->nextDue());
    run_.loop->iterate();
  }
}

// From a frame at 100 ms, 50 ms more sets the end at 150, so frames run at 133.3 and 166.7. The
// tolerance keeps a rounding shortfall from costing one more frame.
void Runner::runFor(double ms) {
  const double end = app().now() + ms;
  while (app().now() < end - timeTolerance) step();
}

// The condition is tested before each frame, so one that already holds runs none; the last test
// sees what the final frame did.
bool Runner::runUntil(const std::function<bool()>& until, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (until()) return true;
    step();
  }
  return until();
}

void Runner::touch(TouchPhase phase, double x, double y, int id) { app().queue(TouchInput{phase, id, x, y}); }

// Both phases are queued with no frame between them; for a held press, call touch and step in
// between.
void Runner::tap(double x, double y, int id) {
  touch(TouchPhase::began, x, y, id);
  touch(TouchPhase::ended, x, y, id);
}

void Runner::key(const std::string& name, KeyPhase phase) { app().queue(KeyEvent{name, phase}); }

}  // namespace platform::headless
