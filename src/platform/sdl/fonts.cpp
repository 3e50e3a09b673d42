#include "platform/sdl/fonts.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/display.hpp"

namespace platform::sdl {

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

Fonts::Fonts(std::string assetDir, Reporter& reporter) : assetDir_(std::move(assetDir)), reporter_(reporter) {
  ready_ = TTF_Init() == 0;
  if (!ready_) reporter_.once("ttf", std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

Fonts::~Fonts() {
  for (auto& [key, font] : open_) TTF_CloseFont(font);
  if (ready_) TTF_Quit();
}

std::string Fonts::path(const std::string& name) const {
  if (name == systemFont || name.empty()) return assetDir_ + "/" + systemFontFile;
  if (name.front() == '/') return name;
  return assetDir_ + "/" + name;
}

TTF_Font* Fonts::open(const std::string& file, int pixelSize) {
  if (std::string problem = fontProblem(file); !problem.empty()) {
    reporter_.once("font:" + file, "cannot open font " + file + ": " + problem);
    return nullptr;
  }
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixelSize);
  if (!font) reporter_.once("font:" + file, "cannot open font " + file + ": " + TTF_GetError());
  return font;
}

TTF_Font* Fonts::get(const std::string& name, int pixelSize) {
  if (!ready_) return nullptr;
  if (pixelSize < 1) pixelSize = 1;
  auto key = std::make_pair(name, pixelSize);
  if (auto it = open_.find(key); it != open_.end()) return it->second;
  TTF_Font* font = open(path(name), pixelSize);
  if (const std::string system = path(systemFont); !font && path(name) != system) font = open(system, pixelSize);
  // A font that opens neither way is remembered as null, so it is not retried every frame.
  open_[key] = font;
  return font;
}

void Fonts::closeExcept(const std::set<std::pair<std::string, int>>& used) {
  for (auto it = open_.begin(); it != open_.end();) {
    if (used.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) TTF_CloseFont(it->second);
    it = open_.erase(it);
  }
}

}  // namespace platform::sdl
