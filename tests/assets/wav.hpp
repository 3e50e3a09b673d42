#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A minimal RIFF/WAVE reader for the asset checks: PCM only, 16-bit samples.
// Every length in the file is checked against the bytes actually present.
namespace quilbo::assets {

struct Wav {
  int sampleRate = 0;
  int channels = 0;
  int bitsPerSample = 0;
  std::vector<int16_t> samples;  // interleaved when there is more than one channel

  double seconds() const {
    return channels > 0 && sampleRate > 0 ? double(samples.size()) / channels / sampleRate : 0.0;
  }
};

struct WavResult {
  Wav wav;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

WavResult parseWav(std::span<const uint8_t> bytes);
WavResult readWav(const std::string& path);

}  // namespace quilbo::assets
