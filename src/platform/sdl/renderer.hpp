#pragma once

#include <memory>
#include <string>

#include "platform/display.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/letterbox.hpp"
#include "platform/sdl/report.hpp"

struct SDL_Renderer;

namespace platform::sdl {

// Colour of the screen beyond the 768 by 1300 units the backgrounds cover.
constexpr Color borderColor{18, 18, 22};
// What a missing or unreadable image is drawn as.
constexpr Color placeholderColor{255, 0, 255};

// Draws a stage with an SDL renderer, letterboxed into the renderer's whole output. Textures are
// cached by file, text by font, size and string, gradients by their colours; collect() frees
// what nothing on the stage uses any more. Drawing never changes the stage.
class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void draw(const Stage& stage);
  void collect(const Stage& stage);

  Letterbox letterbox() const;
  // The file an image named `file` is loaded from at the current scale: its "@2x" twin from
  // 1.5 output pixels per content unit when the twin exists, else the file itself.
  std::string imagePath(const std::string& file) const;

  struct CacheSizes {
    std::size_t images = 0;
    std::size_t texts = 0;
    std::size_t gradients = 0;
  };
  CacheSizes cacheSizes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::sdl
