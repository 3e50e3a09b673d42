#include "platform/catalogue.hpp"

#include <cstdint>
#include <fstream>

namespace platform {

namespace {

constexpr std::uint32_t moMagic = 0x950412de;
constexpr std::size_t headerBytes = 28;

// A view of the file's bytes that reads nothing past its end.
class MoReader {
 public:
  MoReader(std::string_view bytes, bool swapped) : bytes_(bytes), swapped_(swapped) {}

  std::optional<std::uint32_t> word(std::size_t at) const {
    if (at > bytes_.size() || bytes_.size() - at < 4) return std::nullopt;
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto b = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at + i]));
      w |= swapped_ ? b << (8 * (3 - i)) : b << (8 * i);
    }
    return w;
  }

  // The string of table entry `index` in the table at `table`: its length, its offset, and a NUL
  // after it, all inside the file.
  std::optional<std::string_view> entry(std::uint32_t table, std::uint32_t index) const {
    const std::size_t at = std::size_t{table} + std::size_t{index} * 8;
    const auto length = word(at);
    const auto offset = word(at + 4);
    if (!length || !offset) return std::nullopt;
    if (*offset > bytes_.size() || bytes_.size() - *offset <= *length) return std::nullopt;
    if (bytes_[std::size_t{*offset} + *length] != '\0') return std::nullopt;
    return bytes_.substr(*offset, *length);
  }

 private:
  std::string_view bytes_;
  bool swapped_;
};

std::optional<std::uint32_t> magicOrder(std::string_view bytes, bool& swapped) {
  MoReader little(bytes, false);
  const auto w = little.word(0);
  if (!w) return std::nullopt;
  if (*w == moMagic) {
    swapped = false;
    return w;
  }
  MoReader big(bytes, true);
  if (big.word(0) == moMagic) {
    swapped = true;
    return big.word(0);
  }
  return std::nullopt;
}

// The n-th of the NUL-separated forms, or the last one there is.
std::string_view form(std::string_view forms, int n) {
  for (int i = 0; i < n; ++i) {
    const std::size_t end = forms.find('\0');
    if (end == std::string_view::npos) break;
    forms.remove_prefix(end + 1);
  }
  return forms.substr(0, forms.find('\0'));
}

std::string_view baseLanguage(std::string_view language) { return language.substr(0, language.find('_')); }

bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Catalogue> Catalogue::parse(std::string_view bytes, std::string language, std::string& error) {
  bool swapped = false;
  if (bytes.size() < headerBytes || !magicOrder(bytes, swapped)) {
    error = "not a compiled message catalogue";
    return std::nullopt;
  }
  const MoReader mo(bytes, swapped);
  const std::uint32_t revision = *mo.word(4);
  const std::uint32_t count = *mo.word(8);
  const std::uint32_t originals = *mo.word(12);
  const std::uint32_t translations = *mo.word(16);
  // Major revisions 0 and 1 lay their tables out alike; 1 only adds strings this game never writes.
  if (revision >> 16 > 1) {
    error = "a catalogue revision this game cannot read";
    return std::nullopt;
  }
  // Each entry takes 8 bytes in both tables, so a count beyond the file is caught before a loop runs.
  if (count > bytes.size() / 16) {
    error = "its tables run past the end of the file";
    return std::nullopt;
  }
  Catalogue catalogue(std::move(language));
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto original = mo.entry(originals, i);
    const auto translation = mo.entry(translations, i);
    if (!original || !translation) {
      error = "its tables run past the end of the file";
      return std::nullopt;
    }
    // The header (empty msgid) says how the language counts.
    if (original->empty()) {
      auto rule = PluralRule::fromHeader(*translation, error);
      if (!rule) return std::nullopt;
      catalogue.plurals_ = *rule;
      continue;
    }
    // A text with a context is kept as msgfmt keys it, "CONTEXT\x04MSGID".
    const std::string_view singular = original->substr(0, original->find('\0'));
    catalogue.texts_.insert_or_assign(std::string(singular), std::string(*translation));
  }
  return catalogue;
}

std::optional<Catalogue> Catalogue::load(const std::string& path, std::string language, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return std::nullopt;
  }
  std::string bytes;
  char buffer[4096];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > maxCatalogueBytes) {
      error = "longer than 1 MB, not a catalogue of this game";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return parse(bytes, std::move(language), error);
}

// An empty form is no translation (msgfmt writes none): the game's own text is shown instead.
std::string_view Catalogue::text(std::string_view msgid) const {
  const auto found = texts_.find(std::string(msgid));
  const std::string_view translated = found == texts_.end() ? std::string_view() : form(found->second, 0);
  return translated.empty() ? msgid : translated;
}

std::string_view Catalogue::text(std::string_view context, std::string_view msgid) const {
  std::string key;
  key.reserve(context.size() + 1 + msgid.size());
  key.append(context).append(1, '\x04').append(msgid);
  const auto found = texts_.find(key);
  const std::string_view translated = found == texts_.end() ? std::string_view() : form(found->second, 0);
  return translated.empty() ? msgid : translated;
}

std::string_view Catalogue::plural(std::string_view singular, std::string_view pluralForm, long long n) const {
  const auto found = texts_.find(std::string(singular));
  const std::string_view translated =
      found == texts_.end() ? std::string_view()
                            : form(found->second, plurals_.index(static_cast<std::uint64_t>(n < 0 ? -n : n)));
  return translated.empty() ? (n == 1 ? singular : pluralForm) : translated;
}

std::string format(std::string_view pattern, std::string_view value) {
  std::string out;
  out.reserve(pattern.size() + value.size());
  for (std::size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 3, "{0}") == 0) {
      out += value;
      i += 3;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

bool isLanguageCode(std::string_view code) {
  std::size_t i = 0;
  while (i < code.size() && isLower(code[i])) ++i;
  if (i < 2 || i > 3) return false;
  if (i == code.size()) return true;
  if (code[i] != '_') return false;
  const std::string_view region = code.substr(i + 1);
  if (region.size() == 2) return isUpper(region[0]) && isUpper(region[1]);
  return region.size() == 3 && isDigit(region[0]) && isDigit(region[1]) && isDigit(region[2]);
}

std::string languageOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]: the codeset and modifier do not name a catalogue.
  const std::string_view code = locale.substr(0, locale.find_first_of(".@"));
  return isLanguageCode(code) ? std::string(code) : std::string();
}

std::string languageFromEnvironment(const std::function<const char*(const char*)>& getenv,
                                    const std::function<bool(const std::string&)>& shipped) {
  auto value = [&getenv](const char* name) {
    const char* v = getenv(name);
    return v ? std::string_view(v) : std::string_view();
  };
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = value(name);
    if (!locale.empty()) break;
  }
  std::vector<std::string_view> candidates;
  // As gettext does: a locale of C (or none) means untranslated, whatever LANGUAGE says; glibc
  // counts C.UTF-8, a fresh Debian's, as C too.
  const std::string_view plain = locale.substr(0, locale.find_first_of(".@"));
  if (!locale.empty() && plain != "C" && plain != "POSIX") {
    std::string_view list = value("LANGUAGE");
    while (!list.empty()) {
      const std::size_t colon = list.find(':');
      candidates.push_back(list.substr(0, colon));
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    candidates.push_back(locale);
  }
  for (const std::string_view candidate : candidates) {
    for (const std::string& language : languageCandidates(languageOfLocale(candidate)))
      if (shipped(language)) return language;
  }
  return {};
}

std::vector<std::string> languageCandidates(std::string_view language) {
  std::vector<std::string> out;
  if (!isLanguageCode(language)) return out;
  const std::string_view base = baseLanguage(language);
  out.emplace_back(language);
  if (base != language) out.emplace_back(base);
  // "no" is Norwegian as it was coded before Bokmål and Nynorsk had codes of their own; it is written
  // in Bokmål, as gettext's aliases say.
  if (base == "no") {
    const std::string region(language.substr(base.size()));
    if (!region.empty()) out.push_back("nb" + region);
    out.emplace_back("nb");
  }
  return out;
}

std::string catalogueFile(const std::string& localeDir, const std::string& language, const std::string& domain) {
  return localeDir + "/" + language + "/LC_MESSAGES/" + domain + ".mo";
}

void installCatalogue(Modules& modules, Catalogue catalogue) {
  if (Catalogue* existing = modules.find<Catalogue>()) {
    *existing = std::move(catalogue);
  } else {
    modules.emplace<Catalogue>(std::move(catalogue));
  }
}

const Catalogue* installedCatalogue(const Modules& modules) { return modules.find<Catalogue>(); }

}  // namespace platform
