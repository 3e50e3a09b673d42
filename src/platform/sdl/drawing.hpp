#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "platform/letterbox.hpp"
#include "platform/painter.hpp"
#include "platform/sdl/textures.hpp"

namespace platform::sdl {

// The painter's drawing with an SDL renderer, at the mapping `box` it is given and keeps.
class Drawing final : public Canvas {
 public:
  Drawing(SDL_Renderer* renderer, Textures& textures, const LetterboxMapping& box)
      : renderer_(renderer), textures_(textures), box_(box) {}

  // While only part of the output is painted: SDL cuts a scaled copy by the clip and samples the
  // part anew, a pixel off from the whole, so a scaled copy is painted whole or not at all.
  // `wider` grows by every one `only` would cut; while measuring, nothing is painted.
  const SDL_Rect* only = nullptr;
  bool measuring = false;
  std::optional<SDL_Rect> wider;

  void clip(const PixelArea& area) override;
  void fill(const PixelRect& rect, const Color& color, double alpha) override;
  void gradient(const PixelRect& rect, const Color& top, const Color& bottom, double alpha) override;
  void outline(const PixelRect& outer, const PixelRect& inner, const Color& color, double alpha) override;
  PictureSize pictureSize(const std::string& file) override;
  PictureState picture(const std::string& file, const PicturePart* part, const PixelRect& at, double alpha) override;
  Size textSize(const std::string& font, int pixelSize, const std::string& text) override;
  void text(const std::string& font, int pixelSize, const std::string& text, const PixelRect& at, const Color& tint,
            double alpha) override;

 private:
  void fillRect(const SDL_FRect& r, const Color& c, double alpha);
  void copy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p, const Color& tint, double alpha);
  void widenForScaledCopy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p);
  Texture& image(const std::string& file) { return textures_.image(textures_.imagePath(file, box_.scale)); }

  SDL_Renderer* renderer_;
  Textures& textures_;
  const LetterboxMapping& box_;
  SDL_Rect commandClip_{0, 0, 0, 0};  // the clip of the command painted, as for the whole output
};

}  // namespace platform::sdl
