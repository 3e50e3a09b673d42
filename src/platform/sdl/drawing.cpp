/*
 * Paints drawing commands with an SDL renderer: clip() sets the area first, then a painting call
 * turns its pixel rectangle into an SDL place and ends in fillRect() or copy(). With `only` set,
 * clip() narrows what SDL paints while copy() gathers in `wider` the scaled copies that would be
 * cut. With `measuring` set the same path runs without painting, so both passes see the same
 * places.
 */
#include "platform/sdl/drawing.hpp"

#include <cmath>

namespace platform::sdl {

namespace {

Uint8 channel(double v) { return static_cast<Uint8>(channelByte(v)); }

constexpr Color untinted{255, 255, 255};

SDL_BlendMode blendUnless(bool solid) { return solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND; }

}  // namespace

void Drawing::clip(const PixelArea& area) {
  // Kept as for the whole output, since widenForScaledCopy() compares against it. Only the copy
  // handed to SDL is narrowed to `only`, down to an empty rectangle when the two do not meet; null
  // would lift the clip.
  commandClip_ = {area.x, area.y, area.w, area.h};
  SDL_Rect rect = commandClip_;
  if (only && SDL_IntersectRect(&commandClip_, only, &rect) == SDL_FALSE) rect = {0, 0, 0, 0};
  SDL_RenderSetClipRect(renderer_, &rect);
}

void Drawing::fillRect(const SDL_FRect& r, const Color& c, double alpha) {
  Uint8 a = channel(alpha * 255);
  // An opaque fill needs no blending, which the software renderer pays for per pixel.
  SDL_SetRenderDrawBlendMode(renderer_, blendUnless(a == 255));
  SDL_SetRenderDrawColor(renderer_, channel(c.r), channel(c.g), channel(c.b), a);
  if (!measuring) SDL_RenderFillRectF(renderer_, &r);
}

void Drawing::fill(const PixelRect& rect, const Color& color, double alpha) {
  fillRect(sdlPlace(rect).rect, color, alpha);
}

void Drawing::gradient(const PixelRect& rect, const Color& top, const Color& bottom, double alpha) {
  SDL_Texture* g = textures_.gradient(top, bottom);
  if (!g) return;
  const Placed p = sdlPlace(rect);
  // A mirrored place, or one stretched() gives nothing for, uses the plain gradient texture, which
  // copy() then scales.
  SDL_Texture* whole = p.flip == SDL_FLIP_NONE ? textures_.stretched(top, bottom, g, p) : nullptr;
  if (!whole) whole = g;
  SDL_SetTextureBlendMode(whole, blendUnless(channel(alpha * 255) == 255));
  copy(whole, nullptr, p, untinted, alpha);
}

void Drawing::outline(const PixelRect& outer, const PixelRect& inner, const Color& color, double alpha) {
  for (const SDL_FRect& side : outlineSides(sdlPlace(outer).rect, sdlPlace(inner).rect)) fillRect(side, color, alpha);
}

PictureSize Drawing::pictureSize(const std::string& file) {
  const Texture& t = image(file);
  if (!t.texture) return {};
  return {PictureState::in, {static_cast<double>(t.width), static_cast<double>(t.height)}};
}

PictureState Drawing::picture(const std::string& file, const PicturePart* part, const PixelRect& at, double alpha) {
  const Texture& t = image(file);
  if (!t.texture) return PictureState::missing;
  Placed p = sdlPlace(at);
  // Both must hold: an opaque picture at alpha 0.5 still has to blend with what lies below.
  const bool solid = t.opaque && channel(alpha * 255) == 255;
  if (part) {
    const SDL_Rect source{static_cast<int>(part->from.x), static_cast<int>(part->from.y),
                          static_cast<int>(part->size.width), static_cast<int>(part->size.height)};
    SDL_SetTextureBlendMode(t.texture, blendUnless(solid));
    copy(t.texture, &source, p, untinted, alpha);
    return PictureState::in;
  }
  // Given the command's own clip, not the narrowed one, so a partial repaint asks for the same
  // picture as a full one.
  SDL_Texture* whole = textures_.scaledImage(t.texture, p, commandClip_);
  if (!whole) whole = t.texture;
  SDL_SetTextureBlendMode(whole, blendUnless(solid));
  copy(whole, nullptr, p, untinted, alpha);
  return PictureState::in;
}

Size Drawing::textSize(const std::string& font, int pixelSize, const std::string& text) {
  const Texture& t = textures_.text(font, pixelSize, text);
  if (!t.texture) return {};
  return {static_cast<double>(t.width), static_cast<double>(t.height)};
}

void Drawing::text(const std::string& font, int pixelSize, const std::string& text, const PixelRect& at,
                   const Color& tint, double alpha) {
  const Texture& t = textures_.text(font, pixelSize, text);
  if (t.texture) copy(t.texture, nullptr, sdlPlace(at), tint, alpha);
}

void Drawing::copy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p, const Color& tint, double alpha) {
  // Comes before the measuring return, because a measuring pass exists to fill `wider`.
  if (only) widenForScaledCopy(texture, source, p);
  if (measuring) return;
  // SDL keeps tint and alpha on the texture, so they are set for every copy; otherwise the last
  // user's values would stay.
  SDL_SetTextureColorMod(texture, channel(tint.r), channel(tint.g), channel(tint.b));
  SDL_SetTextureAlphaMod(texture, channel(alpha * 255));
  if (p.flip == SDL_FLIP_NONE) {
    SDL_RenderCopyF(renderer_, texture, source, &p.rect);
  } else {
    SDL_RenderCopyExF(renderer_, texture, source, &p.rect, 0, nullptr, static_cast<SDL_RendererFlip>(p.flip));
  }
}

void Drawing::widenForScaledCopy(SDL_Texture* texture, const SDL_Rect* source, const Placed& p) {
  int w = 0;
  int h = 0;
  if (source) {
    w = source->w;
    h = source->h;
  } else {
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  }
  // An unmirrored copy at its own size is not resampled, so a clip may cut it: 64 pixels placed
  // 64.0005 wide pass, 64.5 do not.
  const bool whole = p.flip == SDL_FLIP_NONE && std::abs(p.rect.w - static_cast<float>(w)) < 1e-3F &&
                     std::abs(p.rect.h - static_cast<float>(h)) < 1e-3F;
  if (whole) return;
  // Rounded outwards with a pixel to spare: x 10.4 and width 20 give 9 to 32.
  const int x0 = static_cast<int>(std::floor(p.rect.x)) - 1;
  const int y0 = static_cast<int>(std::floor(p.rect.y)) - 1;
  const int x1 = static_cast<int>(std::ceil(p.rect.x + p.rect.w)) + 1;
  const int y1 = static_cast<int>(std::ceil(p.rect.y + p.rect.h)) + 1;
  const SDL_Rect placed{x0, y0, x1 - x0, y1 - y0};
  SDL_Rect shown{0, 0, 0, 0};
  if (SDL_IntersectRect(&placed, &commandClip_, &shown) == SDL_FALSE) return;
  SDL_Rect inside{0, 0, 0, 0};
  if (SDL_IntersectRect(&shown, only, &inside) == SDL_FALSE) return;  // not painted at all
  // When `only` holds all that shows, nothing is cut. Otherwise the whole shown area is added: a
  // copy showing from 0 to 100 with `only` from 40 to 60 adds 0 to 100.
  if (inside.x == shown.x && inside.y == shown.y && inside.w == shown.w && inside.h == shown.h) return;
  if (!wider) {
    wider = shown;
  } else {
    SDL_Rect u{0, 0, 0, 0};
    SDL_UnionRect(&*wider, &shown, &u);
    wider = u;
  }
}

}  // namespace platform::sdl
