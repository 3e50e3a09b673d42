#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace platform::sdl {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ", " << int{c.a} << ")";
  }
};

// A picture in memory, row by row from the top left.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;

  Picture() = default;
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {}
  Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Rgba& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::optional<Picture> loadPng(const std::string& path);
// The PNG file's bytes; empty for an empty picture or when packing fails.
std::string encodePng(const Picture& picture);
bool savePng(const Picture& picture, const std::string& path);

struct Comparison {
  bool same = false;
  bool sizeDiffers = false;
  int differing = 0;   // pixels with some channel off by more than the tolerance
  int worst = 0;       // the largest difference of one channel
  Picture difference;  // differing pixels red on a faded copy of the expected picture
};

Comparison compare(const Picture& expected, const Picture& actual, int tolerance);

// Compares `actual` with the reference PNG at `expectedPath`. On a mismatch it writes
// "<name>.actual.png" and "<name>.diff.png" next to the reference and returns a message;
// an empty message means they match. With QUILBO_UPDATE_GOLDENS=1 in the environment it
// writes the reference instead.
std::string checkGolden(const Picture& actual, const std::string& expectedPath, int tolerance = 8);

}  // namespace platform::sdl
