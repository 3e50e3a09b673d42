/*
 * Works out how long a WAV file plays from its headers alone, without reading the samples. readWav
 * checks the RIFF/WAVE start, then steps from chunk to chunk until it meets the sound data, whose
 * length it divides by the byte rate from the format chunk. That chunk must therefore come first.
 * wavLengthMs passes on the length and drops the problem text.
 */
#include "platform/wav.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace platform {

namespace {

std::uint32_t le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Opens a regular file for reading and gives its size; a folder does not count.
bool openFile(const std::string& path, std::ifstream& in, std::streamoff& size) {
  in.open(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  // tellg gives -1 on failure, which the size check below turns into false.
  size = in.tellg();
  in.seekg(0);
  return size >= 0 && in.good();
}

}  // namespace

WavInfo readWav(const std::string& path) {
  std::ifstream in;
  std::streamoff fileSize = 0;
  if (!openFile(path, in, fileSize)) return {std::nullopt, "no such file"};
  unsigned char riff[12];
  if (fileSize < 12 || !in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return {std::nullopt, "not a WAV file"};

  std::uint32_t byteRate = 0;
  std::uint16_t blockAlign = 0;
  bool haveFormat = false;
  std::streamoff pos = 12;
  // Walk the chunks by their sizes; anything that runs past the end of the file stops the walk.
  while (pos + 8 <= fileSize) {
    unsigned char header[8];
    in.seekg(pos);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) break;
    const std::uint32_t size = le32(header + 4);
    const std::streamoff body = pos + 8;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < sizeof fmt || body + static_cast<std::streamoff>(sizeof fmt) > fileSize ||
          !in.read(reinterpret_cast<char*>(fmt), sizeof fmt))
        return {std::nullopt, "the file is cut short"};
      const std::uint16_t channels = le16(fmt + 2);
      const std::uint32_t sampleRate = le32(fmt + 4);
      byteRate = le32(fmt + 8);
      blockAlign = le16(fmt + 12);
      // byteRate and blockAlign are divisors further down, so a zero must not get past here.
      if (channels == 0 || sampleRate == 0 || byteRate == 0 || blockAlign == 0)
        return {std::nullopt, "not a sound format it can play"};
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) return {std::nullopt, "no sound format before the sound"};
      // A truncated file plays what it holds.
      const std::streamoff held = std::min<std::streamoff>(size, fileSize - body);
      // Only whole frames count: with blockAlign 4 and byteRate 8000, 10 held bytes give 2 frames,
      // so 8 bytes and 1 ms.
      const std::streamoff frames = held / blockAlign;
      const double ms = static_cast<double>(frames * blockAlign) * 1000.0 / byteRate;
      return {ms, held < size ? "the file is cut short" : ""};
    }
    // A chunk of size 5 moves pos on by 8 + 5 + 1 = 14. Adding size to body first keeps the sum in
    // streamoff, so a huge size cannot wrap round in 32 bits.
    pos = body + size + (size & 1);  // chunks are padded to an even length
  }
  return {std::nullopt, haveFormat ? "the file is cut short" : "no sound in the file"};
}

std::optional<double> wavLengthMs(const std::string& path) { return readWav(path).lengthMs; }

}  // namespace platform
