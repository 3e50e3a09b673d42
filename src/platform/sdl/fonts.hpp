#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/sdl/report.hpp"

// SDL_ttf's own name for its font type, declared here so this header needs no SDL include.
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier)

namespace platform::sdl {

// The system font's file in the asset folder; the game names it by platform::systemFont. It ships
// with the game, so every backend draws and measures the alert and the advert alike.
inline constexpr const char* systemFontFile = "DejaVuSans.ttf";

// Opens fonts by name (a file in the asset folder, or the system font) at whole pixel sizes and
// keeps them open. A font that will not open is reported once and replaced by the system font.
class Fonts {
 public:
  Fonts(std::string assetDir, Reporter& reporter);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // Null only when neither the font nor the system font can be opened.
  TTF_Font* get(const std::string& name, int pixelSize);
  std::string path(const std::string& name) const;
  // Closes every open font not in `used` (name, pixel size).
  void closeExcept(const std::set<std::pair<std::string, int>>& used);
  std::size_t openCount() const { return open_.size(); }

 private:
  TTF_Font* open(const std::string& path, int pixelSize);
  std::string assetDir_;
  Reporter& reporter_;
  bool ready_ = false;
  std::map<std::pair<std::string, int>, TTF_Font*> open_;
};

}  // namespace platform::sdl
