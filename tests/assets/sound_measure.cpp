#include "assets/sound_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace quilbo::assets {
namespace {

double power(std::span<const int16_t> s) {
  if (s.empty()) return 0.0;
  double sum = 0.0;
  for (int16_t v : s) sum += (v / 32768.0) * (v / 32768.0);
  return sum / double(s.size());
}

double toDb(double powerRatio) { return powerRatio > 0 ? 10.0 * std::log10(powerRatio) : -INFINITY; }

}  // namespace

double activeLevelDb(std::span<const int16_t> samples, int sampleRate) {
  const size_t block = size_t(sampleRate / 20);
  std::vector<double> blocks;
  for (size_t at = 0; block > 0 && at + block <= samples.size(); at += block)
    blocks.push_back(power(samples.subspan(at, block)));
  if (blocks.empty()) blocks.push_back(power(samples));
  const double loudest = *std::max_element(blocks.begin(), blocks.end());
  double sum = 0.0;
  int kept = 0;
  for (double p : blocks) {
    if (p >= loudest * 0.01) {  // within 20 dB
      sum += p;
      ++kept;
    }
  }
  return toDb(sum / kept);
}

double peakDb(std::span<const int16_t> samples) {
  int peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(int(v)));
  return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -INFINITY;
}

double rms(std::span<const int16_t> samples) { return std::sqrt(power(samples)); }

double meanStep(std::span<const int16_t> samples) {
  if (samples.size() < 2) return 0.0;
  double sum = 0.0;
  for (size_t i = 1; i < samples.size(); ++i) sum += std::abs(int(samples[i]) - int(samples[i - 1]));
  return sum / double(samples.size() - 1);
}

}  // namespace quilbo::assets

namespace quilbo::assets {

double seamJumpRatio(std::span<const int16_t> loop, int sampleRate) {
  // Second differences: how far each sample strays from the line through its
  // two neighbours. Smooth low notes barely stray; a cut in the wave does.
  const size_t around = std::min(loop.size() / 2, size_t(sampleRate / 100));  // 10 ms each side
  if (around < 4) return 0.0;
  std::vector<int> ring(loop.end() - std::ptrdiff_t(around), loop.end());
  ring.insert(ring.end(), loop.begin(), loop.begin() + std::ptrdiff_t(around));
  double sum = 0.0, seam = 0.0;
  for (size_t i = 1; i + 1 < ring.size(); ++i) {
    const double bend = std::abs(ring[i + 1] - 2 * ring[i] + ring[i - 1]);
    if (i == around - 1 || i == around)
      seam = std::max(seam, bend);  // the two points whose neighbours straddle the seam
    else
      sum += bend;
  }
  const double local = sum / double(ring.size() - 4) + 1.0;  // +1: rounding to whole samples
  return seam / local;
}

}  // namespace quilbo::assets
