/*
 * Stands in for the browser page by defining the C functions the web backend calls. Questions
 * about size, time, pictures and sounds are answered from the shared FakePage or by fixed rules,
 * while paint and sound commands append one line of text to its calls. Tests compare those lines
 * literally and in order, so a change to a pattern here changes what they must expect.
 */
#include "fake_page.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/web/bridge.hpp"

// The C functions carry no object argument, so they reach their state through this single
// instance. It is built on first use and lives until the process ends, which is why its contents
// carry over from one test to the next unless reset.
FakePage& fakePage() {
  static FakePage page;
  return page;
}

namespace {

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the pattern.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...) {
  // Longer lines are cut to 511 characters, as vsnprintf keeps room for the terminating zero.
  char line[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(line, sizeof line, pattern, args);
  va_end(args);
  return line;
}

void record(std::string line) { fakePage().calls.push_back(std::move(line)); }

// The page's text: half the pixel size a glyph, as high as the pixel size and a fifth again.
double width(int pixelSize, const char* text) { return static_cast<double>(std::strlen(text)) * pixelSize / 2.0; }

}  // namespace

extern "C" {

// Time stands still until a test assigns now.
double quilboNow() { return fakePage().now; }
// Width and height go out in device pixels, the CSS size times the ratio: the defaults of 300 by
// 512 at 2 give 600 by 1024.
void quilboCanvasSize(double* out) {
  out[0] = fakePage().cssWidth * fakePage().ratio;
  out[1] = fakePage().cssHeight * fakePage().ratio;
  out[2] = fakePage().ratio;
}
void quilboSafeInsets(double* out) {
  for (int i = 0; i < 4; ++i) out[i] = fakePage().insets[i];
}
void quilboSetCanvasSize(int width, int height) { record(format("canvas %dx%d", width, height)); }
// %g drops trailing zeros, so whole numbers read as 600, not 600.000000, and rounds to six
// significant digits.
void quilboPaintBegin(int r, int g, int b, double x, double y, double w, double h) {
  record(format("begin %d,%d,%d %g,%g %gx%g", r, g, b, x, y, w, h));
}
void quilboPaintOnly(int x, int y, int w, int h) { record(format("only %d,%d %dx%d", x, y, w, h)); }
void quilboPaintLayer() { record("layer"); }
void quilboLayerBegin(int width, int height) { record(format("layer begin %dx%d", width, height)); }
void quilboLayerEnd() { record("layer end"); }
void quilboClip(double x, double y, double w, double h) { record(format("clip %g,%g %gx%g", x, y, w, h)); }
void quilboPaintEnd() { record("end"); }
void quilboFill(double x, double y, double w, double h, int r, int g, int b, double alpha) {
  record(format("fill %g,%g %gx%g %d,%d,%d %g", x, y, w, h, r, g, b, alpha));
}
void quilboGradient(double x, double y, double w, double h, int r0, int g0, int b0, int r1, int g1, int b1,
                    double alpha) {
  record(format("gradient %g,%g %gx%g %d,%d,%d-%d,%d,%d %g", x, y, w, h, r0, g0, b0, r1, g1, b1, alpha));
}
int quilboImageExists(const char* file) { return fakePage().images.count(file) ? 1 : 0; }
// An unknown picture has the size -1 by -1, so a caller can tell it from a real one.
void quilboImageSize(const char* file, double* out) {
  auto it = fakePage().images.find(file);
  out[0] = it == fakePage().images.end() ? -1 : it->second.first;
  out[1] = it == fakePage().images.end() ? -1 : it->second.second;
}
// Returns 0 and records nothing for an unknown picture, leaving the caller to paint something in
// its place. A negative sw means the whole picture, and the line then has no "from" part; the
// flips are named only when set.
int quilboImage(const char* file, double sx, double sy, double sw, double sh, double x, double y, double w, double h,
                int flipX, int flipY, double alpha) {
  if (!fakePage().images.count(file)) return 0;
  std::string part = sw < 0 ? "" : format(" from %g,%g %gx%g", sx, sy, sw, sh);
  record(format("image %s%s at %g,%g %gx%g%s%s %g", file, part.c_str(), x, y, w, h, flipX ? " flipX" : "",
                flipY ? " flipY" : "", alpha));
  return 1;
}
// Four letters at 10 pixels measure 20 by 12 in any font. The length is counted in bytes, so a
// letter of several UTF-8 bytes counts as several glyphs.
void quilboTextSize(const char* font, int pixelSize, const char* text, double* out) {
  (void)font;
  out[0] = width(pixelSize, text);
  out[1] = pixelSize * 1.2;
}
void quilboText(const char* font, int pixelSize, const char* text, double x, double y, double w, double h, int flipX,
                int flipY, int r, int g, int b, double alpha) {
  record(format("text \"%s\" %s %dpx at %g,%g %gx%g%s%s %d,%d,%d %g", text, font, pixelSize, x, y, w, h,
                flipX ? " flipX" : "", flipY ? " flipY" : "", r, g, b, alpha));
}
// One file name has a length; -1 tells the backend that the site does not list the sound.
double quilboSoundLength(const char* file) { return std::strcmp(file, "known.wav") == 0 ? 1234.5 : -1; }
void quilboSoundLoad(int soundId, const char* file, int stream) {
  record(format("load %d %s%s", soundId, file, stream ? " stream" : ""));
}
void quilboSoundPlay(int channel, int soundId, int loops, double fadeInMs) {
  record(format("play %d %d %d %g", channel, soundId, loops, fadeInMs));
}
void quilboSoundPause(int channel) { record(format("pause %d", channel)); }
void quilboSoundResume(int channel) { record(format("resume %d", channel)); }
void quilboSoundMusicChannel(int channel) { record(format("music channel %d", channel)); }
void quilboSoundStopAll() { record("stop all"); }
// Null stands for no query value and no script.
char* quilboQuery(const char*) { return nullptr; }
char* quilboScriptText() { return nullptr; }
// These calls leave no line, so they cannot disturb a test that compares the whole list.
void quilboStarted() {}
void quilboGoodbye() {}
void quilboScene(const char* /*op*/, const char* /*name*/) {}
void quilboFail(const char*) {}
void quilboFinish(int, const char*) {}
// Recorded like a paint call, so a test can check a warning and its place among the other calls.
void quilboConsole(int level, const char* message) { record(format("console %d %s", level, message)); }
void quilboKeepScreenshot(const char*) {}
void quilboKeepDump(const char*, const char*) {}
void quilboOffscreenBegin(int, int) {}
void quilboOffscreenEnd() {}
int quilboAudioRunning() { return 1; }
}
