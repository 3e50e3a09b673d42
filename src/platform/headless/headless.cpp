#include "platform/headless/headless.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/loop.hpp"

namespace platform::headless {

namespace {

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::optional<double> wavLengthMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::streamoff fileSize = in.tellg();
  in.seekg(0);
  unsigned char riff[12];
  if (fileSize < 12 || !in.read(reinterpret_cast<char*>(riff), sizeof riff)) return std::nullopt;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return std::nullopt;

  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  bool haveFormat = false;
  std::streamoff pos = 12;
  // Walk the chunks by their sizes; anything that runs past the end of the file stops the walk.
  while (pos + 8 <= fileSize) {
    unsigned char header[8];
    in.seekg(pos);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    const std::uint32_t size = le32(header + 4);
    const std::streamoff body = pos + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < sizeof fmt || body + static_cast<std::streamoff>(sizeof fmt) > fileSize) return std::nullopt;
      if (!in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) return std::nullopt;
      const std::uint16_t channels = le16(fmt + 2);
      const std::uint32_t sampleRate = le32(fmt + 4);
      byteRate = le32(fmt + 8);
      blockAlign = le16(fmt + 12);
      if (channels == 0 || sampleRate == 0 || byteRate == 0 || blockAlign == 0) return std::nullopt;
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return std::nullopt;
      // A truncated file plays what it holds.
      const std::streamoff held = std::min<std::streamoff>(size, fileSize - body);
      const std::streamoff frames = held / blockAlign;
      return static_cast<double>(frames * blockAlign) * 1000.0 / byteRate;
    }
    pos = body + size + (size & 1);  // chunks are padded to an even length
  }
  return std::nullopt;
}

std::optional<double> AudioRecorder::load(int soundId, const std::string& file, bool stream) {
  if (soundId >= static_cast<int>(files_.size())) files_.resize(static_cast<std::size_t>(soundId) + 1);
  files_[static_cast<std::size_t>(soundId)] = file;
  ops_.push_back({stream ? "loadStream" : "loadSound", 0, file, 0, 0});
  return wavLengthMs(assetDir_.empty() ? file : assetDir_ + "/" + file);
}

void AudioRecorder::play(int channel, int soundId, int loops, double fadeInMs) {
  const bool known = soundId >= 0 && soundId < static_cast<int>(files_.size());
  ops_.push_back({"play", channel, known ? files_[static_cast<std::size_t>(soundId)] : "", loops, fadeInMs});
}

void AudioRecorder::pause(int channel) { ops_.push_back({"pause", channel, "", 0, 0}); }

void AudioRecorder::resume(int channel) { ops_.push_back({"resume", channel, "", 0, 0}); }

Backend::Backend(Options options) : options_(std::move(options)), audio_(options_.assetDir) {}

// The runner's clock: it moves only when the runner steps. Input goes into the application
// directly, so there is nothing to poll; there is no output, so no draw list is ever made.
class Runner::VirtualHost final : public Host {
 public:
  void poll(Loop&) override {}
  double realMs() override { return now_; }
  void sleepUntil(double ms) override { now_ = std::max(now_, ms); }
  std::optional<Letterbox> output() override { return std::nullopt; }
  void present(const DrawList&) override {}
  bool stopRequested() const override { return false; }

 private:
  double now_ = 0;
};

Runner::Runner(DeviceProfile profile, Options options)
    : backend_(std::move(options)),
      app_(std::make_unique<App>(backend_, std::move(profile))),
      host_(std::make_unique<VirtualHost>()),
      loop_(
          std::make_unique<Loop>(*app_, *host_, LoopOptions{.endsOnExitRequest = false, .afterFrame = [this](App& app) {
                                                              if (afterFrame_) afterFrame_(app);
                                                            }})) {}

Runner::~Runner() = default;

void Runner::step(int frames) {
  // Each pass wakes exactly when the next frame is due, so it runs that one frame.
  for (int i = 0; i < frames; ++i) {
    host_->sleepUntil(loop_->nextDue());
    loop_->iterate();
  }
}

void Runner::runFor(double ms) {
  const double end = app_->now() + ms;
  while (app_->now() < end - timeTolerance) step();
}

bool Runner::runUntil(const std::function<bool()>& until, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (until()) return true;
    step();
  }
  return until();
}

void Runner::touch(TouchPhase phase, double x, double y, int id) { app_->queue(TouchInput{phase, id, x, y}); }

void Runner::tap(double x, double y, int id) {
  touch(TouchPhase::began, x, y, id);
  touch(TouchPhase::ended, x, y, id);
}

void Runner::key(const std::string& name, KeyPhase phase) { app_->queue(KeyEvent{name, phase}); }

}  // namespace platform::headless
