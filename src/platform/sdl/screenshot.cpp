/*
 * Turns a stage into pixels in memory by running the window's painting code on an SDL software
 * renderer. A render first makes sure a surface and renderer of the right size exist, then builds
 * the draw list for that size, paints it and reads the pixels back. Pictures of the same size
 * share one renderer and its caches, while a new size rebuilds everything but the fonts.
 */
#include "platform/sdl/screenshot.hpp"

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/drawlist.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/renderer.hpp"

namespace platform::sdl {

struct Screenshotter::Impl {
  std::string assetDir;
  LetterboxSettings settings;
  Reporter reporter;
  // Built from assetDir and reporter, so it must stay declared after both.
  Fonts fonts;
  int width = 0;
  int height = 0;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Renderer> drawing;

  Impl(std::string dir, LetterboxSettings s, Reporter::Sink sink)
      : assetDir(std::move(dir)), settings(s), reporter(std::move(sink)), fonts(assetDir, reporter) {}
  ~Impl() { release(); }

  // Tears down in reverse order of creation: the drawing uses the renderer, which draws into the
  // surface. Nulling the pointers makes a second call harmless.
  void release() {
    drawing.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    renderer = nullptr;
    surface = nullptr;
  }

  // The software renderer draws into this surface; a new size needs a new one (and its caches).
  bool prepare(int w, int h) {
    // Testing `drawing` too means a size that failed before is tried again.
    if (drawing && w == width && h == height) return true;
    release();
    width = w;
    height = h;
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    // Also catches a failed surface, since release() left the renderer null.
    if (!renderer) {
      reporter.once("screenshot", std::string("cannot draw off screen: ") + SDL_GetError());
      release();
      return false;
    }
    drawing = std::make_unique<Renderer>(renderer, assetDir, fonts, reporter, settings);
    return true;
  }
};

Screenshotter::Screenshotter(std::string assetDir, LetterboxSettings settings, Reporter::Sink report)
    : impl_(std::make_unique<Impl>(std::move(assetDir), settings, std::move(report))) {}

Screenshotter::~Screenshotter() = default;

Fonts& Screenshotter::fonts() { return impl_->fonts; }

Picture Screenshotter::render(const Stage& stage, Size visible) {
  // Rounds to whole pixels: 0.4 becomes 0 and yields an empty picture, 99.5 becomes 100.
  int w = static_cast<int>(std::lround(visible.width));
  int h = static_cast<int>(std::lround(visible.height));
  if (w <= 0 || h <= 0 || !impl_->prepare(w, h)) return {};
  impl_->drawing->paint(drawList(stage, impl_->drawing->letterbox()));
  Picture picture(w, h);
  // Rows are packed at four bytes per pixel, hence the pitch of w * 4.
  SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(), w * 4);
  return picture;
}

bool Screenshotter::save(const Stage& stage, Size visible, const std::string& path) {
  Picture picture = render(stage, visible);
  return savePng(picture, path);
}

void Screenshotter::collect(const Stage& stage) {
  // Uses the letterbox of the last prepared size, and does nothing before a first successful
  // prepare().
  if (impl_->drawing) impl_->drawing->collect(drawList(stage, impl_->drawing->letterbox()));
}

bool saveScreenshot(const Stage& stage, Size visible, const std::string& assetDir, const std::string& path,
                    const LetterboxSettings& settings) {
  Screenshotter shooter(assetDir, settings);
  return shooter.save(stage, visible, path);
}

}  // namespace platform::sdl
