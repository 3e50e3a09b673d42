#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// Loudness and continuity measures for the sound checks, on 16-bit mono samples.
namespace quilbo::assets {

// Mean power of the 50 ms blocks within 20 dB of the loudest block, in dB
// relative to full scale. Gaps between cries do not pull a call's level down.
double activeLevelDb(std::span<const int16_t> samples, int sampleRate);

// Largest absolute sample, in dB relative to full scale.
double peakDb(std::span<const int16_t> samples);

// RMS of a stretch, as a fraction of full scale.
double rms(std::span<const int16_t> samples);

// Mean absolute difference between neighbouring samples: how fast the wave moves.
double meanStep(std::span<const int16_t> samples);

// How loud a short sound is heard, in LUFS: the ear-weighted (K-weighted) mean
// power of its loudest 400 ms, the whole sound padded with silence when shorter.
// Takes a mix, so its samples may run past 16 bits.
double loudnessDb(std::span<const int> samples, int sampleRate);

// Sounds added up as the game's mixer does, each from its own start sample.
struct Part {
  std::span<const int16_t> samples;
  size_t start = 0;
};
std::vector<int> mix(std::initializer_list<Part> parts);

// What a mix does to the output: its peak in dBFS and how many samples fall
// outside 16 bits, where the output clips.
struct MixPeak {
  double peakDb = -INFINITY;
  int clipped = 0;
};
MixPeak mixPeak(std::span<const int> mixed);

// The worst a short sound does when it starts at any sample while a longer
// one plays: the loudest peak over every start, and how many samples of the
// longer one some start pushes past 16 bits.
MixPeak worstOverlay(std::span<const int16_t> longer, std::span<const int16_t> shorter);

}  // namespace quilbo::assets

namespace quilbo::assets {

// How sharply a loop bends where its last sample wraps to its first, against
// the wave's own bending in the 10 ms either side: near 1 for a seamless
// loop, far more for a click.
double seamJumpRatio(std::span<const int16_t> loop, int sampleRate);

}  // namespace quilbo::assets
