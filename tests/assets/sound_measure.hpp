#pragma once

#include <cstdint>
#include <span>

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

}  // namespace quilbo::assets

namespace quilbo::assets {

// How sharply a loop bends where its last sample wraps to its first, against
// the wave's own bending in the 10 ms either side: near 1 for a seamless
// loop, far more for a click.
double seamJumpRatio(std::span<const int16_t> loop, int sampleRate);

}  // namespace quilbo::assets
