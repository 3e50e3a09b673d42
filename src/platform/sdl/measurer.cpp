/*
 * Measures a line of text with a font opened at a whole pixel size, then scales the result back to
 * the size asked for; the placeholder measurer answers when no font can be had.
 */
#include "platform/sdl/measurer.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace platform::sdl {

TtfTextMeasurer::TtfTextMeasurer(std::string assetDir)
    : ownReporter_(std::make_unique<Reporter>()),
      ownFonts_(std::make_unique<Fonts>(std::move(assetDir), *ownReporter_)),
      fonts_(*ownFonts_) {}

TtfTextMeasurer::~TtfTextMeasurer() = default;

TextMetrics TtfTextMeasurer::measure(const std::string& font, double size, const std::string& text) {
  if (size <= 0) return {};
  // Fonts open at whole sizes; a fractional size scales the nearest one.
  int pixelSize = std::max(1, static_cast<int>(std::lround(size)));
  TTF_Font* ttf = fonts_.get(font, pixelSize);
  if (!ttf) return fallback_.measure(font, size, text);
  int w = 0;
  int h = 0;
  if (!text.empty() && TTF_SizeUTF8(ttf, text.c_str(), &w, &h) != 0) w = 0;
  // Size 12.4 opens at 12 and scales by about 1.033; size 0.3 opens at 1 and scales by 0.3.
  double k = size / pixelSize;
  return {w * k, TTF_FontHeight(ttf) * k};
}

}  // namespace platform::sdl
