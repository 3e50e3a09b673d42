#pragma once

#include <memory>
#include <string>

#include "platform/display.hpp"
#include "platform/sdl/fonts.hpp"

namespace platform::sdl {

// Real font metrics for one line of text at its content size: the width SDL_ttf gives, the
// font's line height. The window and the headless runs use it alike, so touch bounds match
// what is drawn.
class TtfTextMeasurer : public TextMeasurer {
 public:
  // Opens fonts itself, from the asset folder.
  explicit TtfTextMeasurer(std::string assetDir);
  // Shares the fonts of a renderer.
  explicit TtfTextMeasurer(Fonts& fonts) : fonts_(fonts) {}
  ~TtfTextMeasurer() override;

  TextMetrics measure(const std::string& font, double size, const std::string& text) override;

 private:
  std::unique_ptr<Reporter> ownReporter_;
  std::unique_ptr<Fonts> ownFonts_;
  Fonts& fonts_;
  PlaceholderTextMeasurer fallback_;
};

}  // namespace platform::sdl
