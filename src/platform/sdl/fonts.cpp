/*
 * Hands out SDL_ttf fonts from a cache keyed by requested name and pixel size, opening each on its
 * first request. The cache owns them, so a pointer from get() is valid only until closeExcept()
 * drops its entry or the object is destroyed.
 */
#include "platform/sdl/fonts.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/display.hpp"
#include "platform/fonts.hpp"

namespace platform::sdl {

Fonts::Fonts(std::string assetDir, Reporter& reporter) : assetDir_(std::move(assetDir)), reporter_(reporter) {
  ready_ = TTF_Init() == 0;
  if (!ready_) reporter_.once("ttf", std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

Fonts::~Fonts() {
  // Fonts are closed first, as TTF_Quit() shuts down the library they belong to.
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
    // A remembered failure is erased too, so the next get() tries that font again.
    it = open_.erase(it);
  }
}

}  // namespace platform::sdl
