/*
 * Lets tests paint a stage without a window and look at the pixels. A stage is turned into a draw
 * list with the renderer's own letterbox, painted by SDL's software renderer into a surface, and
 * read back as a picture. Messages from fonts and drawing are gathered in one list that tests can
 * inspect.
 */
#pragma once

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drawlist.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/picture.hpp"
#include "platform/sdl/renderer.hpp"

namespace sdltest {

// A software renderer drawing into a surface of the given output size, with what it reports.
class Canvas {
 public:
  // Members are built in the order they are declared, so the reports list exists before anything
  // can report, and the surface before its renderer. The reporter captures this, so a Canvas has
  // to stay at its address.
  Canvas(int width, int height, const std::string& assetDir = QUILBO_ASSET_DIR,
         platform::LetterboxSettings settings = {})
      : reporter_([this](const std::string& m) { reports.push_back(m); }),
        surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer_(SDL_CreateSoftwareRenderer(surface_)),
        fonts(assetDir, reporter_),
        drawing(renderer_, assetDir, fonts, reporter_, settings) {}
  ~Canvas() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  platform::sdl::Picture draw(const platform::Stage& stage) {
    drawing.paint(platform::drawList(stage, drawing.letterbox()));
    platform::sdl::Picture picture(surface_->w, surface_->h);
    // The null rectangle reads the whole target. RGBA32 gives the bytes in the order r, g, b, a on
    // any machine, at four bytes per pixel.
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(), surface_->w * 4);
    return picture;
  }

  // What the surface holds now.
  platform::sdl::Picture read() {
    platform::sdl::Picture picture(surface_->w, surface_->h);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(), surface_->w * 4);
    return picture;
  }

  void collect(const platform::Stage& stage) { drawing.collect(platform::drawList(stage, drawing.letterbox())); }

  std::vector<std::string> reports;

 private:
  platform::sdl::Reporter reporter_;
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;

 public:
  platform::sdl::Fonts fonts;
  platform::sdl::Renderer drawing;
};

// Always opaque. Values must lie in 0 to 255, as the casts would wrap 256 to 0.
inline platform::sdl::Rgba rgb(int r, int g, int b) {
  return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255};
}

// Whether two colours are within `tolerance` on every channel.
inline bool near(platform::sdl::Rgba a, platform::sdl::Rgba b, int tolerance = 2) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

}  // namespace sdltest
