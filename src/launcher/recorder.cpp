/*
 * Writes a played session out as script text. The constructor writes the header, then frameRan and
 * input add lines as the game goes on, and finish closes the gap to the last frame. All three rely
 * on catchUp, which turns the frames run since the last written point into one "frames N" line, so
 * inputs stay at their place in time.
 */
#include "launcher/recorder.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace launcher {

namespace {

// Frames run without input are written in steps of this many (a second of play).
constexpr int framesPerLine = 30;

// For example, 360.456 becomes 36045.6, rounds to 36046 and comes back as 360.46.
double hundredths(double v) { return std::round(v * 100) / 100; }

// Exact enough to replay: whole numbers plainly, others with every digit that round-trips.
std::string num(double v) {
  // The bound is tested before the cast, which would be undefined for a value beyond the range of
  // long long. So 3.0 gives "3", while 2.5 goes to the JSON writer below.
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return nlohmann::json(v).dump();
}

std::string profileHeader(const platform::DeviceProfile& p) {
  std::string h = "visible " + num(p.screenWidth) + "x" + num(p.screenHeight) + "\n";
  const auto& i = p.insets;
  if (i.top != 0 || i.left != 0 || i.bottom != 0 || i.right != 0)
    h += "insets " + num(i.top) + "," + num(i.left) + "," + num(i.bottom) + "," + num(i.right) + "\n";
  if (p.platform == "Android") h += "platform android\n";
  if (p.platform == "iOS") h += "platform ios\n";
  if (p.apiLevel) h += "api-level " + std::to_string(*p.apiLevel) + "\n";
  return h;
}

}  // namespace

void roundForScript(platform::DeviceProfile& p) {
  p.screenWidth = hundredths(p.screenWidth);
  p.screenHeight = hundredths(p.screenHeight);
  p.insets.top = hundredths(p.insets.top);
  p.insets.left = hundredths(p.insets.left);
  p.insets.bottom = hundredths(p.insets.bottom);
  p.insets.right = hundredths(p.insets.right);
}

Recorder::Recorder(std::ostream& out, const platform::DeviceProfile& profile, unsigned seed, const std::string& lang)
    : out_(out) {
  out_ << "# Recorded in the window; replay with: quilbo --headless --script FILE\n";
  out_ << "seed " << seed << "\n" << profileHeader(profile);
  if (!lang.empty() && lang != "en") out_ << "lang " << lang << "\n";
  out_ << std::flush;
}

void Recorder::frameRan(int frame) {
  last_ = frame;
  if (last_ - written_ >= framesPerLine) catchUp(last_);
}

// With written_ at 0, an input in frame 10 asks for frame 9 and writes "frames 9"; a finish at
// frame 12 then writes "frames 3".
void Recorder::catchUp(int uptoFrame) {
  if (uptoFrame > written_) out_ << "frames " << (uptoFrame - written_) << "\n" << std::flush;
  // The count never goes back. If frameRan has just written up to frame 30, an input for frame 30
  // asks for 29, writes no frames line and leaves written_ at 30.
  written_ = std::max(written_, uptoFrame);
}

void Recorder::input(const platform::Input& input, int frame) {
  // Queued input is delivered in the next frame the replay runs.
  catchUp(frame - 1);
  if (const auto* t = std::get_if<platform::TouchInput>(&input)) {
    out_ << "touch " << platform::toString(t->phase) << " " << num(t->x) << " " << num(t->y) << " " << t->id << "\n"
         << std::flush;
  } else if (const auto* k = std::get_if<platform::KeyEvent>(&input)) {
    out_ << "key " << k->keyName << " " << platform::toString(k->phase) << "\n" << std::flush;
  }
}

void Recorder::finish() {
  catchUp(last_);
  out_.flush();
}

}  // namespace launcher
