#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PNG decoding for the asset checks, through SDL_image, always as RGBA.
namespace quilbo::assets {

struct Rgba {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // 4 bytes a pixel, rows top to bottom
  std::string error;            // empty when decoded

  uint8_t at(int x, int y, int channel) const {
    return pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel)];
  }
  uint8_t alpha(int x, int y) const { return at(x, y, 3); }
};

Rgba loadPng(const std::string& path);

// The @2x twin of "dir/name.png" is "dir/name@2x.png".
std::string twinPath(const std::string& path);

}  // namespace quilbo::assets
