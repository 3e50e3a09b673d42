/*
 * Decides which language the game plays in and installs its catalogue. Both forms of useLanguage
 * walk the candidate codes in order, stop at the first one that is English or has a catalogue, and
 * return either an empty string or a notice for the user. They differ only in where the bytes come
 * from: files under a locale folder, or a callback.
 */
#include "launcher/language.hpp"

#include <filesystem>

#include "launcher/escape.hpp"
#include "platform/catalogue.hpp"

namespace launcher {

namespace {

constexpr const char* domain = "quilbo";

// Empty, "en" and regional forms such as "en_GB" count; "eng" does not, since the underscore is
// part of the test.
bool isEnglish(const std::string& language) {
  return language.empty() || language == "en" || language.rfind("en_", 0) == 0;
}

}  // namespace

bool isShipped(const std::string& localeDir, const std::string& language) {
  if (isEnglish(language)) return true;
  // The code is checked before it becomes part of a file path.
  if (localeDir.empty() || !platform::isLanguageCode(language)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::catalogueFile(localeDir, language, domain), ec);
}

std::string environmentLanguage(const std::string& localeDir, const std::function<const char*(const char*)>& getenv) {
  return platform::languageFromEnvironment(
      getenv, [&localeDir](const std::string& language) { return isShipped(localeDir, language); });
}

std::string useLanguage(platform::App& app, const std::string& localeDir, const std::string& language) {
  if (isEnglish(language)) return {};
  // "pt_BR" may be shipped as "pt" alone.
  for (const std::string& code : platform::languageCandidates(language)) {
    // Reaching English among the candidates is success, so no notice is given.
    if (isEnglish(code)) return {};
    if (!isShipped(localeDir, code)) continue;
    std::string error;
    const std::string file = platform::catalogueFile(localeDir, code, domain);
    auto catalogue = platform::Catalogue::load(file, code, error);
    // A catalogue that is there but cannot be loaded ends the search; later candidates are not
    // tried.
    if (!catalogue) return echoedName(file) + ": " + error + "; playing in English";
    platform::installCatalogue(app.modules(), std::move(*catalogue));
    return {};
  }
  return "no translation into " + printable(language) + "; playing in English";
}

std::string useLanguage(platform::App& app, const CatalogueBytes& catalogues, const std::string& language) {
  if (isEnglish(language)) return {};
  for (const std::string& code : platform::languageCandidates(language)) {
    if (isEnglish(code)) return {};
    auto bytes = catalogues ? catalogues(code) : std::nullopt;
    if (!bytes) continue;
    // Checked before parsing, so oversized bytes never reach the parser.
    if (bytes->size() > platform::maxCatalogueBytes)
      return "the catalogue of " + code + " is too large; playing in English";
    std::string error;
    auto catalogue = platform::Catalogue::parse(*bytes, code, error);
    if (!catalogue) return "the catalogue of " + code + ": " + error + "; playing in English";
    platform::installCatalogue(app.modules(), std::move(*catalogue));
    return {};
  }
  return "no translation into " + printable(language) + "; playing in English";
}

}  // namespace launcher
