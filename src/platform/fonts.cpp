#include "platform/fonts.hpp"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

std::uint32_t be32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

}  // namespace

// SDL_ttf opens a font file cut short and then draws nothing of it, so the table directory is
// checked first: every table must lie inside the file.
std::string fontProblem(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "no such file";
  if (!std::filesystem::is_regular_file(path, ec)) return "not a font file";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";  // SDL_ttf says why it cannot be read
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  unsigned char head[12];
  const bool whole = size >= 12 && in.read(reinterpret_cast<char*>(head), sizeof head);
  // Every font file begins with one of these tags, so one that does not is no font cut short.
  const std::streamoff got = whole ? 12 : in.gcount();
  static const char* const tags[] = {"\x00\x01\x00\x00", "OTTO", "true", "typ1", "ttcf"};
  bool tagged = false;
  for (const char* tag : tags) tagged = tagged || (got >= 4 && std::memcmp(head, tag, 4) == 0);
  if (!tagged) return "not a font file";
  if (!whole) return "the file is cut short";
  if (std::memcmp(head, "ttcf", 4) == 0) return "";  // a collection: its fonts are checked by SDL_ttf
  const int tables = head[4] << 8 | head[5];
  if (tables == 0) return "not a font file";
  for (int i = 0; i < tables; ++i) {
    unsigned char record[16];
    if (!in.read(reinterpret_cast<char*>(record), sizeof record)) return "the file is cut short";
    const std::uint64_t end = static_cast<std::uint64_t>(be32(record + 8)) + be32(record + 12);
    if (end > static_cast<std::uint64_t>(size)) return "the file is cut short";
  }
  return "";
}

}  // namespace platform
