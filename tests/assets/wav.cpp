/*
 * Turns the bytes of a WAV file into samples, or into a message saying why it can't. readWav loads
 * the whole file and hands it to parseWav, which checks the 12-byte header and then walks the
 * chunks in order, skipping those it does not use. The walk ends at the first data chunk, so fmt
 * has to come before it. Malformed input is reported through the error string, which stays empty
 * on success.
 */
#include "assets/wav.hpp"

#include <fstream>
#include <iterator>

namespace quilbo::assets {
namespace {

uint32_t le32(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t le16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

bool tagIs(std::span<const uint8_t> b, size_t at, const char* tag) {
  for (size_t i = 0; i < 4; ++i)
    if (b[at + i] != uint8_t(tag[i])) return false;
  return true;
}

WavResult fail(std::string why) { return WavResult{{}, std::move(why)}; }

}  // namespace

WavResult parseWav(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12) return fail("shorter than a RIFF header");
  if (!tagIs(bytes, 0, "RIFF")) return fail("not a RIFF file");
  if (!tagIs(bytes, 8, "WAVE")) return fail("RIFF but not WAVE");
  // Writers often get the RIFF size wrong; trust the bytes that are there.
  const size_t end = bytes.size();

  Wav wav;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= end) {
    const uint32_t size = le32(bytes, at + 4);
    const size_t body = at + 8;
    // Comparing with what is left, instead of adding size to body, keeps a huge size from
    // wrapping; the loop condition has already made body at most end, so the subtraction cannot go
    // below zero.
    if (size > end - body) return fail("chunk runs past the end of the file");
    if (tagIs(bytes, at, "fmt ")) {
      if (size < 16) return fail("fmt chunk too short");
      const uint16_t format = le16(bytes, body);
      wav.channels = le16(bytes, body + 2);
      wav.sampleRate = int(le32(bytes, body + 4));
      const uint16_t blockAlign = le16(bytes, body + 12);
      wav.bitsPerSample = le16(bytes, body + 14);
      if (format != 1) return fail("not PCM (format " + std::to_string(format) + ")");
      if (wav.channels < 1) return fail("no channels");
      if (wav.sampleRate < 1) return fail("sample rate is zero");
      if (wav.bitsPerSample != 16)
        return fail("only 16-bit samples are read, not " + std::to_string(wav.bitsPerSample));
      if (blockAlign != wav.channels * 2) return fail("block align does not match the channels");
      haveFormat = true;
    } else if (tagIs(bytes, at, "data")) {
      // The frame size below comes from fmt; with channels still 0 the remainder would divide by
      // zero.
      if (!haveFormat) return fail("data before fmt");
      if (size % (wav.channels * 2u) != 0) return fail("data ends inside a sample frame");
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = int16_t(le16(bytes, body + 2 * i));
      return WavResult{std::move(wav), {}};
    }
    // body + size is at most end here, so a missing last pad byte leaves at one past end and the
    // loop simply stops.
    at = body + size + (size & 1u);  // chunks are padded to an even length
  }
  return fail(haveFormat ? "no data chunk" : "no fmt chunk");
}

WavResult readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WavResult r = parseWav(bytes);
  if (!r.ok()) r.error = path + ": " + r.error;
  return r;
}

}  // namespace quilbo::assets
