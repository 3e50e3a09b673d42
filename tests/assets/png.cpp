/*
 * Loads a picture into tightly packed RGBA bytes for the tests to index, reporting failure through
 * the error text, and derives the path of its double-size twin.
 */
#include "assets/png.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <memory>

namespace quilbo::assets {

Rgba loadPng(const std::string& path) {
  Rgba out;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(path.c_str()), SDL_FreeSurface);
  if (!loaded) {
    out.error = path + ": " + IMG_GetError();
    return out;
  }
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> rgba(
      SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
  if (!rgba) {
    out.error = path + ": " + SDL_GetError();
    return out;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
  const auto* src = static_cast<const uint8_t*>(rgba->pixels);
  // Copied row by row because a surface's pitch may exceed width * 4, and that padding would shift
  // later rows.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(&out.pixels[size_t(y) * size_t(out.width) * 4], src + size_t(y) * size_t(rgba->pitch),
                size_t(out.width) * 4);
  return out;
}

std::string twinPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  return path.substr(0, dot) + "@2x" + path.substr(dot);
}

}  // namespace quilbo::assets
