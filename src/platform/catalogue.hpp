#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/modules.hpp"
#include "platform/plural.hpp"

// Translated texts read from a compiled GNU message catalogue (.mo), and the choice of language.
// The engine knows no game: the game names its own domain and marks its own texts.

namespace platform {

// The largest catalogue read; a game's texts take a few KB.
inline constexpr std::size_t maxCatalogueBytes = std::size_t{1} << 20;

class Catalogue {
 public:
  // An empty catalogue for `language`: every text stays as given.
  explicit Catalogue(std::string language = "en") : language_(std::move(language)) {}

  // Reads the bytes of a .mo file written in either byte order. Nothing on a damaged file, with
  // the reason in `error`; nothing outside `bytes` is ever read.
  static std::optional<Catalogue> parse(std::string_view bytes, std::string language, std::string& error);
  // Reads the file at `path`, refusing one beyond maxCatalogueBytes.
  static std::optional<Catalogue> load(const std::string& path, std::string language, std::string& error);

  const std::string& language() const { return language_; }
  std::size_t size() const { return texts_.size(); }

  // The translation of `msgid`, or `msgid` itself when it has none.
  std::string_view text(std::string_view msgid) const;
  // The translation of `msgid` in `context` (a text that may read otherwise elsewhere).
  std::string_view text(std::string_view context, std::string_view msgid) const;
  // The form for `n` of a text with plural forms, as the header's rule picks it; the English forms
  // when it has no translation.
  std::string_view plural(std::string_view singular, std::string_view pluralForm, long long n) const;
  const PluralRule& plurals() const { return plurals_; }

 private:
  std::string language_;
  // msgid (the singular alone for a text with plural forms) -> its forms, NUL-separated.
  std::unordered_map<std::string, std::string> texts_;
  PluralRule plurals_;
};

// `pattern` with every "{0}" replaced by `value`: the translation places the number.
std::string format(std::string_view pattern, std::string_view value);

// "de_DE.UTF-8@euro" -> "de_DE"; what a catalogue folder is named after. Empty for "C" or "POSIX"
// or a value that is no language code.
std::string languageOfLocale(std::string_view locale);
// A language code as --lang or a script takes it: two or three lowercase letters, then
// optionally "_" and two uppercase letters or three digits.
bool isLanguageCode(std::string_view code);

// The catalogues that may speak `language`, best first: "pt_BR", then "pt"; "no_NO" then "no",
// then Bokmål's "nb_NO" and "nb". Nothing for a value that is no language code.
std::vector<std::string> languageCandidates(std::string_view language);

// The language chosen from the environment as gettext orders it: LANGUAGE (a colon-separated list,
// heeded unless the locale is C), then the first set of LC_ALL, LC_MESSAGES and LANG. Each is
// tried as languageCandidates gives it; the first that
// `shipped` accepts wins (the game's own language among them, so "en:de" stays English). Empty
// when none is.
std::string languageFromEnvironment(const std::function<const char*(const char*)>& getenv,
                                    const std::function<bool(const std::string&)>& shipped);

// Where a language's catalogue lies: DIR/LANG/LC_MESSAGES/DOMAIN.mo.
std::string catalogueFile(const std::string& localeDir, const std::string& language, const std::string& domain);

// The application's catalogue, one a run; none installed means every text as the game writes it.
void installCatalogue(Modules& modules, Catalogue catalogue);
const Catalogue* installedCatalogue(const Modules& modules);

}  // namespace platform
