#pragma once

#include <optional>
#include <string>

namespace platform {

// What a PCM WAV file holds: its length in ms when it can be played at all, and what is wrong
// with it (empty when nothing). A file cut short still plays what it holds. Every backend and the
// site's build read lengths here, so a sound keeps its channel busy equally long everywhere.
struct WavInfo {
  std::optional<double> lengthMs;
  std::string problem;
};
WavInfo readWav(const std::string& path);
// Just the length: nothing when the file is missing or not a WAV that can be played.
std::optional<double> wavLengthMs(const std::string& path);

}  // namespace platform
