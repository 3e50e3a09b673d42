/*
 * Looks each text up in the installed catalogue at the moment of the call, and falls back to what
 * the caller passed when none is installed. A font's translation is also checked for its shape,
 * because it is used as a file name.
 */
#include "text.hpp"

#include <algorithm>

#include "platform/catalogue.hpp"

namespace quilbo {

std::string tr(platform::App& app, std::string_view msgid) {
  const platform::Catalogue* catalogue = platform::installedCatalogue(app.modules());
  return std::string(catalogue ? catalogue->text(msgid) : msgid);
}

std::string trn(platform::App& app, const char* singular, const char* plural, long long n) {
  const platform::Catalogue* catalogue = platform::installedCatalogue(app.modules());
  // Without a catalogue the English rule applies: 1 takes the singular, 0 and 2 the plural.
  const std::string_view pattern = catalogue ? catalogue->plural(singular, plural, n) : (n == 1 ? singular : plural);
  return platform::format(pattern, std::to_string(n));
}

std::string fontFor(platform::App& app, const char* font) {
  const platform::Catalogue* catalogue = platform::installedCatalogue(app.modules());
  if (!catalogue) return font;
  const std::string_view named = catalogue->text("font", font);
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  const std::size_t dot = named.rfind('.');
  // Since `plain` admits no dot or slash, "Some-Bold.ttf" passes, while "a/b.ttf", "a.b.ttf" and
  // ".ttf" give back `font`.
  const bool fileName = dot != std::string_view::npos && dot > 0 &&
                        (named.substr(dot) == ".ttf" || named.substr(dot) == ".otf") &&
                        std::all_of(named.begin(), named.begin() + static_cast<std::ptrdiff_t>(dot), plain);
  return fileName ? std::string(named) : std::string(font);
}

}  // namespace quilbo
