#include "platform/pictures.hpp"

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
  // Each chunk is its length, its type, its data and a checksum; the last is IEND.
  std::streamoff pos = 8;
  while (pos + 12 <= size) {
    unsigned char header[8];
    in.seekg(pos);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) break;
    const std::streamoff end = pos + 12 + static_cast<std::streamoff>(be32(header));
    if (end > size) break;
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
