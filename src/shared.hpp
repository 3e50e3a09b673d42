#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/app.hpp"

namespace quilbo {

// The application-wide values every screen may read, one object for the whole run.
struct Shared {
  std::string gameFont;
  std::string gameFont2;
  std::string gameFont3;
  std::map<int, platform::SoundHandle> animalSounds;  // entries 1 to 10
  bool sfxEn = true;
  bool sTrackEn = false;
  int adCount = 2;
  std::function<void()> showAd;
  // Taken once from the letterboxed visible area, never updated; the safe-area insets are ignored.
  platform::ScreenEdges edges;
};

inline Shared& shared(platform::App& app) {
  if (auto* s = app.modules().find<Shared>()) return *s;
  auto& s = app.modules().emplace<Shared>();
  s.edges = app.device().edges();
  return s;
}

}  // namespace quilbo
