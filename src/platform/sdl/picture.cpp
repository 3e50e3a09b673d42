#include "platform/sdl/picture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::sdl {

std::optional<Picture> loadPng(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return std::nullopt;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return std::nullopt;
  Picture picture(rgba->w, rgba->h);
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&picture.at(0, y),
                static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_FreeSurface(rgba);
  return picture;
}

namespace {

void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  put32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

// Written by hand for speed: with no filter and zlib's fastest level a screen of flat colours
// packs about as small as libpng's defaults make it, in a fraction of the time; the pixels are
// the same.
bool savePng(const Picture& picture, const std::string& path) {
  if (picture.width <= 0 || picture.height <= 0) return false;
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  std::vector<Bytef> filtered((stride + 1) * static_cast<std::size_t>(picture.height));
  const auto* pixels = reinterpret_cast<const Bytef*>(picture.pixels.data());
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    Bytef* out = filtered.data() + y * (stride + 1);
    out[0] = 0;  // each row as it is
    std::memcpy(out + 1, pixels + y * stride, stride);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, filtered.data(),
                static_cast<uLong>(filtered.size()), 1) != Z_OK)
    return false;
  packed.resize(packedSize);

  std::string header;
  put32(header, static_cast<std::uint32_t>(picture.width));
  put32(header, static_cast<std::uint32_t>(picture.height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  std::string file("\x89PNG\r\n\x1a\n", 8);
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", "");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out.flush());
}

Comparison compare(const Picture& expected, const Picture& actual, int tolerance) {
  Comparison result;
  if (expected.width != actual.width || expected.height != actual.height) {
    result.sizeDiffers = true;
    result.difference = actual;
    return result;
  }
  result.difference = Picture(expected.width, expected.height);
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    const Rgba& e = expected.pixels[i];
    const Rgba& a = actual.pixels[i];
    int d = std::max({std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b), std::abs(e.a - a.a)});
    result.worst = std::max(result.worst, d);
    if (d > tolerance) {
      ++result.differing;
      result.difference.pixels[i] = {255, 0, 0, 255};
    } else {
      auto faded = [](std::uint8_t v) { return static_cast<std::uint8_t>(128 + v / 4); };
      result.difference.pixels[i] = {faded(e.r), faded(e.g), faded(e.b), 255};
    }
  }
  result.same = result.differing == 0;
  return result;
}

std::string checkGolden(const Picture& actual, const std::string& expectedPath, int tolerance) {
  const char* update = std::getenv("QUILBO_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(expectedPath).parent_path(), error);
    return savePng(actual, expectedPath) ? "" : "cannot write " + expectedPath;
  }
  std::string stem = expectedPath.size() > 4 && expectedPath.ends_with(".png")
                         ? expectedPath.substr(0, expectedPath.size() - 4)
                         : expectedPath;
  std::string actualPath = stem + ".actual.png";
  std::string diffPath = stem + ".diff.png";
  std::optional<Picture> expected = loadPng(expectedPath);
  if (!expected) {
    savePng(actual, actualPath);
    return "no reference " + expectedPath + " (actual written to " + actualPath +
           "; run tools/update-goldens to create it)";
  }
  Comparison c = compare(*expected, actual, tolerance);
  if (c.same) {
    std::error_code error;
    std::filesystem::remove(actualPath, error);
    std::filesystem::remove(diffPath, error);
    return "";
  }
  savePng(actual, actualPath);
  if (c.sizeDiffers) {
    return expectedPath + ": size " + std::to_string(expected->width) + "x" + std::to_string(expected->height) +
           ", actual " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + " (written to " +
           actualPath + ")";
  }
  savePng(c.difference, diffPath);
  return expectedPath + ": " + std::to_string(c.differing) + " pixels differ by more than " +
         std::to_string(tolerance) + " (worst " + std::to_string(c.worst) + "); see " + actualPath + " and " + diffPath;
}

}  // namespace platform::sdl
