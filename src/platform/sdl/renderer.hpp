#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/damage.hpp"
#include "platform/drawlist.hpp"
#include "platform/letterbox.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/report.hpp"

struct SDL_Renderer;

namespace platform::sdl {

// Paints draw lists with an SDL renderer, letterboxed into the renderer's whole output, through
// the engine's painter (platform/painter.hpp). Its textures (sdl/textures.hpp) are kept from one
// paint to the next; collect() frees what a list no longer uses, painted or held.
class Renderer {
 public:
  Renderer(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter,
           LetterboxSettings settings = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void paint(const DrawList& list);
  // Paints only the areas where `list` differs from the picture painted last, each clipped to
  // itself, and returns them, apart; none when nothing differs. All of it the first time and after
  // forget().
  std::vector<PixelArea> paintChanges(const DrawList& list);
  // The output no longer holds the picture painted last (resized, exposed, or a GPU's back buffer).
  void forget();
  void collect(const DrawList& list);

  // What the output shows of the content plane at its current size, to build a list for.
  platform::Letterbox letterbox() const;
  // From now on the output shows the part of the content plane it shows now, letterboxed into
  // whatever size it takes later: what was laid out for this area never leaves the screen.
  void keepVisibleArea();
  // Content units to output pixels at the current size.
  LetterboxMapping mapping() const;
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
