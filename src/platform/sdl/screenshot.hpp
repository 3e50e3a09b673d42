#pragma once

#include <memory>
#include <string>

#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/letterbox.hpp"
#include "platform/sdl/picture.hpp"
#include "platform/sdl/report.hpp"

namespace platform::sdl {

class Fonts;

// Paints a stage's draw list off screen with SDL's software renderer, at one pixel per content
// unit over the whole visible area (the letterbox margins as `settings` allow, the border beyond),
// with the window's own painting code. No display is needed. It keeps its caches between pictures.
class Screenshotter {
 public:
  explicit Screenshotter(std::string assetDir, LetterboxSettings settings = {}, Reporter::Sink report = {});
  ~Screenshotter();
  Screenshotter(const Screenshotter&) = delete;
  Screenshotter& operator=(const Screenshotter&) = delete;

  Picture render(const Stage& stage, Size visible);
  bool save(const Stage& stage, Size visible, const std::string& path);
  void collect(const Stage& stage);
  Fonts& fonts();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One picture, without keeping anything.
bool saveScreenshot(const Stage& stage, Size visible, const std::string& assetDir, const std::string& path,
                    const LetterboxSettings& settings = {});

}  // namespace platform::sdl
