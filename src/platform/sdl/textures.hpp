#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/drawlist.hpp"
#include "platform/letterbox.hpp"
#include "platform/pixels.hpp"
#include "platform/sdl/fonts.hpp"
#include "platform/sdl/report.hpp"

namespace platform::sdl {

// A rectangle in output pixels as SDL takes it.
struct Placed {
  SDL_FRect rect{};
  int flip = SDL_FLIP_NONE;
};

Placed sdlPlace(const PixelRect& r);

struct Texture {
  SDL_Texture* texture = nullptr;  // null: the file could not be loaded
  int width = 0;
  int height = 0;
  bool opaque = false;  // no pixel lets anything through: drawn without blending at full alpha
};

// The renderer's textures: images by file, text by font, pixel size and string, gradients by
// their colours, and the copies of them stretched or scaled to the size they are shown at.
class Textures {
 public:
  Textures(SDL_Renderer* renderer, std::string assetDir, Fonts& fonts, Reporter& reporter);
  ~Textures();
  Textures(const Textures&) = delete;
  Textures& operator=(const Textures&) = delete;

  // The file an image named `file` is loaded from at `scale` output pixels per content unit: its
  // "@2x" twin from 1.5 when the twin exists, else the file itself.
  std::string imagePath(const std::string& file, double scale) const;
  // Loaded once; reported once when it cannot be.
  Texture& image(const std::string& path);
  // Rendered white and tinted when drawn, so the fill and the emboss share one texture.
  Texture& text(const std::string& font, int pixelSize, const std::string& text);
  SDL_Texture* gradient(const Color& top, const Color& bottom);
  // The gradient `g` (of these colours) stretched to the whole pixels of `p`, as SDL would
  // stretch it there, so that a clip cuts it as an unscaled copy; null where it cannot be.
  SDL_Texture* stretched(const Color& top, const Color& bottom, SDL_Texture* g, const Placed& p);
  // `texture` scaled once to the pixels SDL would fill at `p`, where a copy there is not cut by
  // `clip` and it was shown so in the paint before too; `p` then holds that whole size. Null
  // where it is left to SDL.
  SDL_Texture* scaledImage(SDL_Texture* texture, Placed& p, const SDL_Rect& clip);

  void nextPaint();
  // Frees what `list` no longer uses, painted or held, at the mapping `box`.
  void collect(const DrawList& list, const LetterboxMapping& box);

  std::size_t images() const { return images_.size(); }
  std::size_t texts() const { return texts_.size(); }
  std::size_t gradients() const { return gradients_.size(); }

 private:
  struct TextKey {
    std::string font;
    int pixelSize;
    std::string text;
    friend bool operator<(const TextKey& a, const TextKey& b) {
      return std::tie(a.font, a.pixelSize, a.text) < std::tie(b.font, b.pixelSize, b.text);
    }
  };
  struct Stretched {
    int width = 0;
    int height = 0;
    SDL_Texture* texture = nullptr;
  };
  // Images shown whole at one size from one paint to the next (cards at rest, the panels), scaled
  // to it once: a scaled copy costs SDL a fresh stretch each time, a copy of the same size costs a
  // blit. One shown at a new size each time (a card turning or shrinking) is left to SDL.
  struct Scaled {
    SDL_Texture* texture = nullptr;  // null: seen once at this size, not yet worth scaling
    long long lastPaint = -2;        // none yet
  };
  struct Used;

  bool fileExists(const std::string& file) const;
  SDL_Texture* scaleOnce(SDL_Texture* texture, int w, int h);
  void forgetScaled(bool all);
  void gather(const DrawCommand& c, const LetterboxMapping& box, Used& used) const;

  SDL_Renderer* renderer_;
  std::string assetDir_;
  Fonts& fonts_;
  Reporter& reporter_;
  // Only SDL's software renderer cuts places to whole pixels; a GPU places and samples finer.
  bool software_ = false;
  long long paints_ = 0;
  mutable std::map<std::string, bool> exists_;
  std::map<std::string, Texture> images_;
  std::map<TextKey, Texture> texts_;
  std::map<std::uint64_t, SDL_Texture*> gradients_;
  std::map<std::uint64_t, Stretched> stretched_;
  std::map<std::tuple<SDL_Texture*, int, int>, Scaled> scaled_;
};

}  // namespace platform::sdl
