#pragma once

#include <memory>
#include <string>

#include "platform/device.hpp"
#include "platform/display.hpp"
#include "platform/sdl/picture.hpp"
#include "platform/sdl/report.hpp"

namespace platform::sdl {

class Fonts;

// Draws a stage off screen with SDL's software renderer, at one pixel per content unit over the
// whole visible area (the letterbox margins included), with the window's own drawing code. No
// display is needed. It keeps its caches between pictures.
class Screenshotter {
 public:
  explicit Screenshotter(std::string assetDir, Reporter::Sink report = {});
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
bool saveScreenshot(const Stage& stage, Size visible, const std::string& assetDir, const std::string& path);

}  // namespace platform::sdl
