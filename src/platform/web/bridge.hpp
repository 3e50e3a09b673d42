#pragma once

// The page's side of the web backend (bridge.js): the canvas, the fonts, the pictures and Web
// Audio live in the browser; these are the calls into them. Colours are 0-255, alpha 0-1,
// rectangles in canvas pixels; strings are UTF-8.
extern "C" {

// The page's clock in ms (performance.now()).
double quilboNow();

// The canvas's size in device pixels and device pixels per CSS pixel.
void quilboCanvasSize(double* out);  // width, height, devicePixelRatio
// The safe-area insets in CSS pixels: top, left, bottom, right.
void quilboSafeInsets(double* out);
// Sizes the canvas's backing store (device pixels).
void quilboSetCanvasSize(int width, int height);

// The next paint, from quilboPaintBegin to quilboPaintEnd, changes only this area.
void quilboPaintOnly(int x, int y, int w, int h);
void quilboPaintBegin(int r, int g, int b, double x, double y, double w, double h);
// Copies the paint's area from the layer, at once after quilboPaintBegin.
void quilboPaintLayer();
// Paints on the layer, a canvas of this size kept beside the screen, from now until quilboLayerEnd().
void quilboLayerBegin(int width, int height);
void quilboLayerEnd();
void quilboClip(double x, double y, double w, double h);
void quilboPaintEnd();
void quilboFill(double x, double y, double w, double h, int r, int g, int b, double alpha);
void quilboGradient(double x, double y, double w, double h, int r0, int g0, int b0, int r1, int g1, int b1,
                    double alpha);
// Whether the site has this picture.
int quilboImageExists(const char* file);
// The picture's size in its pixels, or 0 x 0 when it is not (yet) loaded; -1 x -1 when it cannot be.
void quilboImageSize(const char* file, double* out);
// Draws the part (sx, sy, sw, sh) of the picture, the whole one when sw < 0, over the rectangle,
// mirrored as flipX/flipY say. Returns 0 when the picture cannot be loaded, 1 when it was drawn,
// 2 when it is still loading (nothing or the other density's twin was drawn).
int quilboImage(const char* file, double sx, double sy, double sw, double sh, double x, double y, double w, double h,
                int flipX, int flipY, double alpha);
// One line of text at a whole pixel size: its width and line height in those pixels.
void quilboTextSize(const char* font, int pixelSize, const char* text, double* out);
// Draws it over the rectangle (the size quilboTextSize gave, scaled), tinted.
void quilboText(const char* font, int pixelSize, const char* text, double x, double y, double w, double h, int flipX,
                int flipY, int r, int g, int b, double alpha);

// The WAV's length in ms as the desktop reads it, or < 0 when the site has no such sound.
double quilboSoundLength(const char* file);
void quilboSoundLoad(int soundId, const char* file, int stream);
void quilboSoundPlay(int channel, int soundId, int loops, double fadeInMs);
void quilboSoundPause(int channel);
void quilboSoundResume(int channel);
void quilboSoundMusicChannel(int channel);
void quilboSoundStopAll();

// A query parameter of the page's address, or null when absent; the caller frees it.
char* quilboQuery(const char* name);
// The fetched `?script=` text, or null; the caller frees it.
char* quilboScriptText();
// The language the page chose ("en" for English); the caller frees it.
char* quilboLanguage();
// The compiled catalogue the page holds for `language`, its length in `size`; null when it holds
// none. The caller frees it.
unsigned char* quilboCatalogue(const char* language, int* size);
// Tells the page the game runs (state "playing"), ended ("goodbye"), or failed with a message.
void quilboStarted();
void quilboGoodbye();
// A scene the game goes to or shows as an overlay (`op` "gotoScene" or "showOverlay"): the page
// fetches and keeps the site's files by what the game shows.
void quilboScene(const char* op, const char* name);
void quilboFail(const char* message);
// A `?script=` run ended with the headless driver's exit code and message.
void quilboFinish(int exitCode, const char* error);
// Writes a message to the browser's console (level 0 log, 1 warning, 2 error).
void quilboConsole(int level, const char* message);
// Keeps a `screenshot NAME` (the offscreen picture just painted) / `dump NAME` (JSON) of a run.
void quilboKeepScreenshot(const char* name);
void quilboKeepDump(const char* name, const char* json);
// Paints on an offscreen canvas of this size from now until quilboOffscreenEnd().
void quilboOffscreenBegin(int width, int height);
void quilboOffscreenEnd();
// Whether the page has Web Audio running (the first touch started it).
int quilboAudioRunning();
}
