#include "platform/catalogue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::Catalogue;

// A .mo file as msgfmt lays it out: header, the two tables, then the strings, each followed by a
// NUL. `bigEndian` writes it as a machine of the other byte order would.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& texts, bool bigEndian = false) {
  std::string out;
  auto word = [&](std::size_t at, std::uint32_t w) {
    for (std::size_t i = 0; i < 4; ++i)
      out[at + i] = static_cast<char>(bigEndian ? (w >> (8 * (3 - i))) & 0xff : (w >> (8 * i)) & 0xff);
  };
  const auto n = static_cast<std::uint32_t>(texts.size());
  out.resize(28 + 16 * std::size_t{n});
  word(0, 0x950412de);
  word(4, 0);
  word(8, n);
  word(12, 28);
  word(16, 28 + 8 * n);
  word(20, 0);
  word(24, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto& [id, str] = texts[i];
    word(28 + 8 * std::size_t{i}, static_cast<std::uint32_t>(id.size()));
    word(32 + 8 * std::size_t{i}, static_cast<std::uint32_t>(out.size()));
    out += id;
    out += '\0';
    word(28 + 8 * std::size_t{n} + 8 * std::size_t{i}, static_cast<std::uint32_t>(str.size()));
    word(32 + 8 * std::size_t{n} + 8 * std::size_t{i}, static_cast<std::uint32_t>(out.size()));
    out += str;
    out += '\0';
  }
  return out;
}

const std::vector<std::pair<std::string, std::string>> german = {
    {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"},
    {"Back", "Zurück"},
    {"{0} Tile Easy", std::string("{0} Karte leicht\0{0} Karten leicht", 34)},
    {std::string("menu\x04") + "Back", "Zurück zum Menü"},
};

void setWord(std::string& file, std::size_t at, std::uint32_t w) {
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<char>((w >> (8 * i)) & 0xff);
}

TEST(Catalogue, ReadsBothByteOrders) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string error;
    const auto catalogue = Catalogue::parse(moFile(german, big), "de", error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->text("Back"), "Zurück");
    EXPECT_EQ(catalogue->text("Menu"), "Menu");  // untranslated: as the game wrote it
    EXPECT_EQ(catalogue->plural("{0} Tile Easy", "{0} Tiles Easy", 1), "{0} Karte leicht");
    EXPECT_EQ(catalogue->plural("{0} Tile Easy", "{0} Tiles Easy", 12), "{0} Karten leicht");
    EXPECT_EQ(catalogue->plural("{0} Tile Hard", "{0} Tiles Hard", 12), "{0} Tiles Hard");
    // The header and a text with a context are not among the texts looked up.
    EXPECT_EQ(catalogue->size(), 2U);
  }
}

TEST(Catalogue, AMissingFormFallsBackToTheLastOneAndAnEmptyOneToEnglish) {
  std::string error;
  const auto catalogue = Catalogue::parse(
      moFile({{"{0} Tile", "{0} Karte"}, {"Back", std::string("\0Zurück", 8)}, {"{0} Pair", std::string("\0", 1)}}),
      "de", error);
  ASSERT_TRUE(catalogue) << error;
  EXPECT_EQ(catalogue->plural("{0} Tile", "{0} Tiles", 5), "{0} Karte");
  // A damaged catalogue never blanks a label out.
  EXPECT_EQ(catalogue->text("Back"), "Back");
  EXPECT_EQ(catalogue->plural("{0} Pair", "{0} Pairs", 1), "{0} Pair");
  EXPECT_EQ(catalogue->plural("{0} Pair", "{0} Pairs", 2), "{0} Pairs");
}

TEST(Catalogue, ADamagedFileIsRefusedWithoutReadingPastItsEnd) {
  const std::string good = moFile(german);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"not a catalogue", std::string(64, 'x')},
      {"header cut short", good.substr(0, 20)},
  };
  auto patched = [&](std::size_t at, std::uint32_t w) {
    std::string f = good;
    setWord(f, at, w);
    return f;
  };
  cases.push_back({"a revision from the future", patched(4, 2U << 16)});
  cases.push_back({"more texts than the file holds", patched(8, 0x7fffffff)});
  cases.push_back({"originals table past the end", patched(12, static_cast<std::uint32_t>(good.size()))});
  cases.push_back({"translations table near 4 GB", patched(16, 0xfffffff0)});
  cases.push_back({"a string at the very end", patched(32, static_cast<std::uint32_t>(good.size()))});
  cases.push_back({"a length past the end", patched(28 + 8, 0xffffffff)});
  std::string noNul = good;
  noNul.back() = 'x';
  cases.push_back({"a string without its NUL", noNul});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Catalogue::parse(c.bytes, "de", error));
    EXPECT_FALSE(error.empty());
  }
  // Every cut of the file is refused: its last string always loses its NUL.
  for (std::size_t length = 0; length < good.size(); ++length) {
    std::string error;
    EXPECT_FALSE(Catalogue::parse(std::string_view(good).substr(0, length), "de", error)) << length;
  }
}

TEST(Catalogue, LoadsTheBuiltCataloguesAndRefusesAMissingOne) {
  std::string error;
  const auto de = Catalogue::load(platform::catalogueFile(QUILBO_BUILD_DIR "/locale", "de", "quilbo"), "de", error);
  ASSERT_TRUE(de) << error;
  EXPECT_EQ(de->text("Back"), "Zurück");
  EXPECT_FALSE(Catalogue::load(QUILBO_BUILD_DIR "/locale/xx/LC_MESSAGES/quilbo.mo", "xx", error));
  EXPECT_EQ(error, "cannot be read");
}

TEST(Catalogue, PluralFormsOfTheShippedLanguages) {
  struct Case {
    const char* language;
    long long n;
    int form;
  };
  const Case cases[] = {
      {"en", 1, 0}, {"en", 0, 1}, {"en", 12, 1}, {"de", 1, 0},    {"de", 0, 1},    {"es", 2, 1},
      {"fr", 0, 0}, {"fr", 1, 0}, {"fr", 2, 1},  {"fr_CA", 0, 0}, {"pt_BR", 0, 0}, {"pt", 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::pluralIndex(c.language, c.n), c.form) << c.language << ' ' << c.n;
}

TEST(Catalogue, FormatPlacesTheNumberWhereTheTranslationPutsIt) {
  EXPECT_EQ(platform::format("Time Left: {0}", "240"), "Time Left: 240");
  EXPECT_EQ(platform::format("Fácil, {0} fichas", "12"), "Fácil, 12 fichas");
  EXPECT_EQ(platform::format("{0}/{0}", "3"), "3/3");
  EXPECT_EQ(platform::format("{1} {0", "3"), "{1} {0");
}

TEST(Catalogue, LanguageCodesAndLocales) {
  const std::map<std::string, std::string> locales = {
      {"de_DE.UTF-8", "de_DE"},
      {"fr", "fr"},
      {"pt_BR@euro", "pt_BR"},
      {"es_419", "es_419"},
      {"C", ""},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
      {"../../etc", ""},
      {"de_de", ""},
      {"d", ""},
      {"deutsch", ""},
      {"de_DEU", ""},
      {"de-DE", ""},
  };
  for (const auto& [locale, language] : locales) EXPECT_EQ(platform::languageOfLocale(locale), language) << locale;
}

TEST(Catalogue, TheEnvironmentIsReadAsGettextOrdersIt) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string language;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "fr_CA.UTF-8"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
      {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, "es"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "it:fr:de"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en:fr"}}, "en"},
      {{{"LANG", "ja_JP.UTF-8"}}, ""},
      {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "::es"}}, "es"},
      // A locale of C means untranslated, whatever LANGUAGE asks.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, ""},
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, ""},
      {{{"LANGUAGE", "de"}}, ""},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, ""},
      {{{"LANG", "../de"}}, ""},
  };
  const auto shipped = [](const std::string& language) {
    return language == "en" || language == "de" || language == "es" || language == "fr";
  };
  for (const Case& c : cases) {
    const auto getenv = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    std::string said;
    for (const auto& [k, v] : c.env) said += k + '=' + v + ' ';
    EXPECT_EQ(platform::languageFromEnvironment(getenv, shipped), c.language) << said;
  }
}

TEST(Catalogue, InstallingReplacesTheRunsCatalogue) {
  platform::Modules modules;
  EXPECT_EQ(platform::installedCatalogue(modules), nullptr);
  platform::installCatalogue(modules, Catalogue("de"));
  platform::installCatalogue(modules, Catalogue("fr"));
  ASSERT_NE(platform::installedCatalogue(modules), nullptr);
  EXPECT_EQ(platform::installedCatalogue(modules)->language(), "fr");
}

}  // namespace
