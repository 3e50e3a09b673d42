#pragma once

#include <optional>
#include <string>

namespace platform::headless {

// What a PCM WAV file holds: its length in ms when it can be played at all, and what is wrong
// with it (empty when nothing). A file cut short still plays what it holds.
struct WavInfo {
  std::optional<double> lengthMs;
  std::string problem;
};
WavInfo readWav(const std::string& path);

}  // namespace platform::headless
