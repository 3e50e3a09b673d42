#include "assets/sound_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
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

namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The two stages of the K weighting, designed for any rate: a high shelf of
// about +4 dB above 1.7 kHz (the head) and a low cut near 38 Hz.
Biquad highShelf(int rate) {
  const double k = std::tan(std::numbers::pi * 1681.974450955533 / rate);
  const double q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2 * (k * k - 1) / a0,
          (1 - k / q + k * k) / a0};
}

Biquad lowCut(int rate) {
  const double k = std::tan(std::numbers::pi * 38.13547087602444 / rate);
  const double q = 0.5003270373238773;
  const double a0 = 1 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0};
}

}  // namespace

double loudnessDb(std::span<const int> samples, int sampleRate) {
  Biquad shelf = highShelf(sampleRate);
  Biquad cut = lowCut(sampleRate);
  const size_t window = size_t(sampleRate) * 2 / 5;
  std::vector<double> energy(samples.size() + 1, 0.0);  // running sum of the weighted power
  for (size_t i = 0; i < samples.size(); ++i) {
    const double w = cut(shelf(samples[i] / 32768.0));
    energy[i + 1] = energy[i] + w * w;
  }
  double loudest = samples.size() < window ? energy.back() : 0.0;
  for (size_t end = window; end < energy.size(); ++end) loudest = std::max(loudest, energy[end] - energy[end - window]);
  return loudest > 0 ? -0.691 + 10.0 * std::log10(loudest / double(window)) : -INFINITY;
}

std::vector<int> mix(std::initializer_list<Part> parts) {
  size_t length = 0;
  for (const Part& p : parts) length = std::max(length, p.start + p.samples.size());
  std::vector<int> out(length, 0);
  for (const Part& p : parts)
    for (size_t i = 0; i < p.samples.size(); ++i) out[p.start + i] += p.samples[i];
  return out;
}

namespace {
bool clips(int v) { return v > 32767 || v < -32768; }
double toDbfs(int peak) { return peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -INFINITY; }
}  // namespace

MixPeak mixPeak(std::span<const int> mixed) {
  int peak = 0;
  int clipped = 0;
  for (int v : mixed) {
    peak = std::max(peak, std::abs(v));
    clipped += clips(v) ? 1 : 0;
  }
  return {toDbfs(peak), clipped};
}

MixPeak worstOverlay(std::span<const int16_t> longer, std::span<const int16_t> shorter) {
  // Some start puts any sample j of the shorter sound under sample n of the
  // longer one, for every j <= n; so the worst sum at n is the longer's sample
  // plus the shorter's highest or lowest sample so far, whatever the start.
  int peak = 0;
  int clipped = 0;
  int highest = INT16_MIN;
  int lowest = INT16_MAX;
  for (size_t n = 0; n < longer.size(); ++n) {
    if (n < shorter.size()) {
      highest = std::max(highest, int(shorter[n]));
      lowest = std::min(lowest, int(shorter[n]));
    }
    const int up = longer[n] + highest;
    const int down = longer[n] + lowest;
    peak = std::max({peak, std::abs(up), std::abs(down)});
    clipped += clips(up) || clips(down) ? 1 : 0;
  }
  return {toDbfs(peak), clipped};
}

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
