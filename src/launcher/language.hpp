#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app.hpp"

namespace launcher {

// Whether the game can speak `language`: English always, another when its catalogue is under
// `localeDir`.
bool isShipped(const std::string& localeDir, const std::string& language);

// The language the environment asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), among those
// shipped; empty when none of them is. Read by the game itself, so a language plays even where the
// system has no such locale installed.
std::string environmentLanguage(const std::string& localeDir, const std::function<const char*(const char*)>& getenv);

// Installs the catalogue of `language` (empty or "en": none, the game's own English) before the
// game starts. A language asked for that is not shipped, or whose catalogue cannot be read, plays
// in English; the returned line says so. Empty when all went as asked.
std::string useLanguage(platform::App& app, const std::string& localeDir, const std::string& language);

// A language's compiled catalogue from where a backend keeps them (the page's tables): its
// bytes, or nothing when that language is not shipped.
using CatalogueBytes = std::function<std::optional<std::string>(const std::string& language)>;

// useLanguage with the catalogues from `catalogues` rather than a folder.
std::string useLanguage(platform::App& app, const CatalogueBytes& catalogues, const std::string& language);

}  // namespace launcher
