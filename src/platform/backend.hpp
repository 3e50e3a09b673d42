#pragma once

#include "platform/audio.hpp"
#include "platform/display.hpp"

namespace platform {

// The narrow interface through which the engine meets the outside world.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual AudioDevice& audioDevice() = 0;
  virtual TextMeasurer& textMeasurer() = 0;
  // The calendar time in whole seconds.
  virtual long long calendarSeconds() = 0;
  // Frees cached resources (textures, text) that nothing on the stage uses any more.
  virtual void collect(const Stage& stage) { (void)stage; }
};

}  // namespace platform
