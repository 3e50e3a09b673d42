#include "platform/pictures.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// The signature, IHDR's length and type, and its width and height.
constexpr std::size_t pngSizeEnd = 8 + 8 + 8;

std::uint32_t be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// PNG's chunk checksum (the CRC-32 of zlib and gzip), computed here so the web build needs no zlib.
std::uint32_t crc32(std::uint32_t crc, const unsigned char* bytes, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1U) != 0 ? 0xedb88320U ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xffU] ^ (crc >> 8);
  return ~crc;
}

// Whether IHDR's bit depth, colour type, compression, filter and interlace are ones PNG defines;
// a decoder would refuse the rest, in words of its own.
bool knownFormat(const unsigned char* ihdr) {
  const unsigned depth = ihdr[0];
  const unsigned colour = ihdr[1];
  bool depthFits = false;
  switch (colour) {
    case 0:
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
      break;
    case 3:
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
      break;
    case 2:
    case 4:
    case 6:
      depthFits = depth == 8 || depth == 16;
      break;
    default:
      break;
  }
  return depthFits && ihdr[2] == 0 && ihdr[3] == 0 && ihdr[4] <= 1;
}

// Reads the chunk at `pos` (`length` bytes of data) through its checksum; false when the checksum
// differs from what the bytes give. Read in pieces, so a chunk declaring gigabytes costs no memory.
bool chunkIntact(std::istream& in, std::streamoff pos, std::uint32_t length) {
  in.seekg(pos + 4);
  std::array<unsigned char, 65536> piece{};
  std::uint32_t crc = 0;
  std::uint64_t left = std::uint64_t{length} + 4;  // the type, then the data
  while (left > 0) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
    if (!in.read(reinterpret_cast<char*>(piece.data()), static_cast<std::streamsize>(n))) return false;
    crc = crc32(crc, piece.data(), n);
    left -= n;
  }
  unsigned char stored[4];
  return in.read(reinterpret_cast<char*>(stored), sizeof stored) && be32(stored) == crc;
}

}  // namespace

std::optional<DeclaredSize> pngDeclaredSize(const unsigned char* bytes, std::size_t size) {
  if (size < pngSizeEnd || std::memcmp(bytes, pngSignature, sizeof pngSignature) != 0) return std::nullopt;
  if (be32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return std::nullopt;
  return DeclaredSize{be32(bytes + 16), be32(bytes + 20)};
}

std::string declaredSizeProblem(DeclaredSize size) {
  const std::string said = "declares " + std::to_string(size.width) + " by " + std::to_string(size.height) + " pixels";
  if (size.width <= 0 || size.height <= 0) return said + ", which is no picture";
  if (size.width > maxPictureSide || size.height > maxPictureSide || size.width * size.height > maxPicturePixels)
    return said + ", more than the game draws";
  return "";
}

std::string pngProblem(std::istream& in, std::streamoff size) {
  unsigned char head[pngSizeEnd];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) || size < static_cast<std::streamoff>(sizeof head)) {
    // A file that starts as a PNG and stops is cut short; anything else is no PNG.
    const std::streamoff got = in.gcount();
    in.clear();
    return got >= 8 && std::memcmp(head, pngSignature, 8) == 0 ? "the file is cut short" : "not a PNG file";
  }
  const std::optional<DeclaredSize> declared = pngDeclaredSize(head, sizeof head);
  if (!declared) return "not a PNG file";
  if (std::string problem = declaredSizeProblem(*declared); !problem.empty()) return problem;
  unsigned char format[5];
  if (!in.read(reinterpret_cast<char*>(format), sizeof format)) {
    in.clear();
    return "the file is cut short";
  }
  if (!knownFormat(format)) return "not a pixel format PNG defines";
  // Each chunk is its length, its type, its data and a checksum; the last is IEND. Every checksum is
  // checked here, so a damaged file is named in the game's words and no decoder meets it.
  std::streamoff pos = 8;
  while (pos + 12 <= size) {
    unsigned char header[8];
    in.seekg(pos);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) break;
    const std::streamoff end = pos + 12 + static_cast<std::streamoff>(be32(header));
    if (end > size) break;
    if (!chunkIntact(in, pos, be32(header))) {
      in.clear();
      return "the file is damaged (a chunk's checksum does not match)";
    }
    if (std::memcmp(header + 4, "IEND", 4) == 0) return "";
    pos = end;
  }
  return "the file is cut short";
}

std::string pngProblem(const std::string& path) {
  // A folder or a device is no picture file, and a FIFO would block the read.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "no such file";
  if (!std::filesystem::is_regular_file(path, ec)) return "not a picture file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "no such file";
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0 || !in.good()) return "no such file";
  return pngProblem(in, size);
}

}  // namespace platform
